// WinInet through its ANSI calls: texts are GBK bytes and go out unchanged.
#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/win32/handles.h"
#include "net/http_transport.h"
#include "net/stall_watch.h"
#include "net/wininet_common.h"

namespace pimsor::net {
namespace {

using win32::UniqueInternet;

void setTimeouts(HINTERNET request, const Timeouts& limits) {
  DWORD connect = static_cast<DWORD>(limits.connectMs);
  DWORD idle = static_cast<DWORD>(limits.idleMs);
  InternetSetOptionA(request, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionA(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &idle, sizeof idle);
  InternetSetOptionA(request, INTERNET_OPTION_SEND_TIMEOUT, &idle, sizeof idle);
}

using Clock = std::chrono::steady_clock;

// The request handle, closed by whichever comes first: the exchange once it
// is done, or the watch when the exchange is abandoned or a call waits with
// too few bytes moving (closing the handle is WinInet's way to end a call
// waiting on it). Each call takes the handle under the lock, so nothing
// uses it once closed. (Wine's WinInet closes a handle only once the call
// using it has returned: there a waiting call runs on to its time-out or
// its next bytes, holding nothing but this exchange.)
class WatchedRequest {
 public:
  WatchedRequest(HINTERNET request, const TransportRequest& r)
      : r_(r), request_(request), watch_(r.timeouts) {
    watch_.restart(Clock::now());
    watcher_ = std::thread([this] { watchLoop(); });
  }
  ~WatchedRequest() {
    {
      std::lock_guard guard(lock_);
      closing_ = true;
    }
    wake_.notify_all();
    watcher_.join();
    close(TransportFailure::none);
  }
  WatchedRequest(const WatchedRequest&) = delete;
  WatchedRequest& operator=(const WatchedRequest&) = delete;

  // The handle for the next call; null once closed.
  HINTERNET enter() {
    std::lock_guard guard(lock_);
    waiting_ = request_ != nullptr;
    return request_;
  }
  // The call returned, having moved `bytes`; an answer's head that has
  // come begins a new span of the watch.
  void leave(int64_t bytes, bool answered = false) {
    std::lock_guard guard(lock_);
    waiting_ = false;
    if (answered)
      watch_.restart(Clock::now());
    else
      watch_.received(bytes, Clock::now());
  }
  // Why the watch closed the handle; none when it did not.
  TransportFailure cut() {
    std::lock_guard guard(lock_);
    return cutFor_;
  }

 private:
  void close(TransportFailure why) {
    std::lock_guard guard(lock_);
    closeLocked(why);
  }
  void closeLocked(TransportFailure why) {
    if (!request_) return;
    InternetCloseHandle(request_);
    request_ = nullptr;
    cutFor_ = why;
  }
  void watchLoop() {
    std::unique_lock guard(lock_);
    while (!wake_.wait_for(guard, std::chrono::milliseconds(100), [this] { return closing_; })) {
      guard.unlock();
      const bool abandoned = r_.abandoned && r_.abandoned();
      guard.lock();
      if (abandoned) closeLocked(TransportFailure::stopped);
      if (waiting_ && watch_.stalled(Clock::now())) closeLocked(TransportFailure::timeout);
    }
  }

  const TransportRequest& r_;
  std::mutex lock_;
  std::condition_variable wake_;
  HINTERNET request_;  // guarded by lock_
  bool waiting_ = false;
  bool closing_ = false;
  TransportFailure cutFor_ = TransportFailure::none;
  StallWatch watch_;
  std::thread watcher_;  // last: started once everything it reads exists
};

std::optional<Text> rawHeaderBlock(HINTERNET request, size_t capacity) {
  Text buffer(capacity, ' ');
  DWORD length = static_cast<DWORD>(capacity);
  if (!HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr))
    return std::nullopt;
  buffer.resize(length);
  return buffer;
}

}  // namespace

TransportError transportError(DWORD error) {
  switch (error) {
    case ERROR_INTERNET_TIMEOUT:
    case WSAETIMEDOUT:  // as Wine's WinInet passes it on from the socket
      return {TransportFailure::timeout};
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return {TransportFailure::connectionFailed};
    case ERROR_INTERNET_OPERATION_CANCELLED:
      return {TransportFailure::stopped};
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
      return {TransportFailure::connectionBroken};
    default:
      return {TransportFailure::clientError, static_cast<long>(error)};
  }
}

// The handles are closed in the reverse order of opening (request,
// connection, session): closing a parent first would leave the children's
// handle values dangling.
TransportResult exchange(const TransportRequest& r) {
  TransportResult result;
  Text proxyList = r.proxy ? "http=" + *r.proxy : Text();
  UniqueInternet session(
      InternetOpenA(r.agent.c_str(), r.proxy ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
                    r.proxy ? proxyList.c_str() : nullptr, nullptr, 0));
  if (!session) return result;
  UniqueInternet connection(InternetConnectA(session.get(), r.host.c_str(),
                                             static_cast<INTERNET_PORT>(r.port), nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return result;
  HINTERNET opened = HttpOpenRequestA(connection.get(), r.verb.c_str(), r.path.c_str(), "HTTP/1.1",
                                      nullptr, nullptr, r.flags, 0);
  if (!opened) return result;
  result.opened = true;
  setTimeouts(opened, r.timeouts);
  WatchedRequest request(opened, r);

  // A failed send is not reported here: it shows as an empty body and an
  // unreadable header block. (Some WinInet versions answer the header
  // query after a failed send with a bare "\r\n", so it is not asked.)
  auto failure = [&r, &request](Clock::time_point began) {
    DWORD error = GetLastError();
    if (TransportFailure cut = request.cut(); cut != TransportFailure::none)
      return TransportError{cut};
    // Some WinInet versions (Wine's among them) report a receive time-out
    // as a reset connection: a call that failed after waiting that long
    // timed out.
    if (Clock::now() - began >= std::chrono::milliseconds(r.timeouts.idleMs))
      return TransportError{TransportFailure::timeout};
    return transportError(error);
  };
  auto asked = Clock::now();
  HINTERNET handle = request.enter();
  bool sent =
      handle && HttpSendRequestA(handle, r.headers.empty() ? nullptr : r.headers.c_str(),
                                 static_cast<DWORD>(r.headers.size()),
                                 r.body.empty() ? nullptr : const_cast<char*>(r.body.data()),
                                 static_cast<DWORD>(r.body.size()));
  if (!sent) result.error = failure(asked);
  request.leave(0, sent);

  Text buffer(r.readSize ? r.readSize : 1024, '\0');
  for (;;) {
    if (r.beforeRead) r.beforeRead();
    DWORD got = 0;
    asked = Clock::now();
    handle = request.enter();
    if (!handle ||
        !InternetReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got)) {
      if (sent) result.error = failure(asked);
      request.leave(0);
      break;
    }
    request.leave(got);
    if (got == 0) break;
    if (result.body.size() + got > kMaxBodyBytes) {
      result.error = {TransportFailure::answerTooLarge};
      result.body.clear();
      result.body.shrink_to_fit();
      break;
    }
    result.body.append(buffer.data(), got);
  }
  if (sent && r.headerCapacity) {
    handle = request.enter();
    if (handle) result.rawHeaders = rawHeaderBlock(handle, r.headerCapacity);
    request.leave(0);
  }
  return result;
}

void forgetCookies(const Text& host) {
  for (const char* scheme : {"http://", "https://"}) {
    std::wstring url;
    for (char ch : Text(scheme) + host + "/") url += wchar_t(static_cast<unsigned char>(ch));
    // HttpOnly cookies (a session's, as a rule) are listed and replaced
    // only when asked for by that flag.
    DWORD size = 0;
    if (!InternetGetCookieExW(url.c_str(), nullptr, nullptr, &size, INTERNET_COOKIE_HTTPONLY,
                              nullptr) ||
        size == 0)
      continue;
    std::wstring cookies(size / sizeof(wchar_t) + 1, L'\0');
    if (!InternetGetCookieExW(url.c_str(), nullptr, cookies.data(), &size, INTERNET_COOKIE_HTTPONLY,
                              nullptr))
      continue;
    cookies.resize(wcsnlen(cookies.c_str(), cookies.size()));
    // "a=1; b=2": each name is set again, expired, for every path it may
    // have been set with along the way to the root.
    for (size_t at = 0; at < cookies.size();) {
      size_t end = cookies.find(L';', at);
      std::wstring pair = cookies.substr(at, end == std::wstring::npos ? end : end - at);
      at = end == std::wstring::npos ? cookies.size() : end + 1;
      while (!pair.empty() && pair.front() == L' ') pair.erase(0, 1);
      std::wstring name = pair.substr(0, pair.find(L'='));
      if (name.empty()) continue;
      std::wstring gone = name + L"=; expires=Thu, 01-Jan-1970 00:00:01 GMT; path=/";
      InternetSetCookieExW(url.c_str(), nullptr, gone.c_str(), 0, 0);
      gone += L"; HttpOnly";
      InternetSetCookieExW(url.c_str(), nullptr, gone.c_str(), INTERNET_COOKIE_HTTPONLY, 0);
    }
  }
}

}  // namespace pimsor::net
