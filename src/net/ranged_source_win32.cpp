#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "base/codepage.h"
#include "base/win32/handles.h"
#include "net/ranged_source.h"
#include "net/stall_watch.h"
#include "net/wininet_common.h"

namespace pimsor::net {
namespace {

using win32::UniqueInternet;

using Clock = std::chrono::steady_clock;

// How long a call has run before another thread may close its handle: by
// then the owner, which enters it right after leaving the lock, is inside.
constexpr auto kSurelyInside = std::chrono::milliseconds(100);

// Packages are tens of megabytes: keep them out of the browser cache.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

// The parts of the download address that a request is built from.
struct Address {
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query
  bool secure = false;
};

std::optional<Address> crack(const std::wstring& url) {
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
  if (url.empty() || !InternetCrackUrlW(url.c_str(), DWORD(url.size()), 0, &parts))
    return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
    return std::nullopt;
  Address a;
  a.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  a.port = parts.nPort;
  a.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  a.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (a.path.empty()) a.path = L"/";
  a.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return a;
}

// The time limits go on every request handle: WinInet versions differ in
// whether a request takes them over from its session (Wine's does not).
void setTimeouts(HINTERNET handle, const Timeouts& limits) {
  DWORD connect = DWORD(limits.connectMs);
  DWORD idle = DWORD(limits.idleMs);
  InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &idle, sizeof idle);
  InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &idle, sizeof idle);
}

// A call that waits on a request handle (the send, a read) returns at once
// when another thread closes that handle: WinInet's way to abandon it. A
// stop closes the request handle of every connection that way, and the
// source's watch closes those whose answer stalls or drips. No call may
// start on a handle value that another thread has closed (WinInet may hand
// the value to a new handle), so another thread closes a handle only while
// its owner is not about to use it: at once when the owner is between
// calls (it finds the handle gone under the lock before its next call),
// and otherwise only once the owner has been inside the same call for a
// while, which it enters right after leaving the lock. Whichever thread
// closes it clears it under the connection's lock. (Wine's WinInet closes
// a handle only once the call using it has returned: there a waiting call
// still ends by the receive time-out, or with the next byte of a drip.)
class WinInetConnection : public RangedConnection {
 public:
  WinInetConnection(UniqueInternet connection, const Address& address, const Timeouts& timeouts,
                    std::shared_ptr<std::atomic<bool>> cancelled)
      : connection_(std::move(connection)),
        address_(address),
        timeouts_(timeouts),
        cancelled_(std::move(cancelled)),
        watch_(timeouts) {}
  ~WinInetConnection() override { finish(); }

  std::optional<std::string> request(std::optional<ByteRange> range) override {
    finish();
    HINTERNET opened =
        HttpOpenRequestW(connection_.get(), L"GET", address_.path.c_str(), nullptr, nullptr,
                         nullptr, kRequestFlags | (address_.secure ? INTERNET_FLAG_SECURE : 0), 0);
    if (!opened) {
      error_ = transportError(GetLastError());
      return std::nullopt;
    }
    setTimeouts(opened, timeouts_);
    HINTERNET request = begin(opened);
    if (!request) return std::nullopt;
    std::wstring header;
    if (range) {
      std::string value = rangeText(*range);
      header = L"Range: bytes=" + std::wstring(value.begin(), value.end());
    }
    auto sent = Clock::now();
    BOOL ok = HttpSendRequestW(request, range ? header.c_str() : nullptr, DWORD(header.size()),
                               nullptr, 0);
    DWORD error = GetLastError();
    std::lock_guard guard(lock_);
    if (failedCall(ok, sent, error)) return std::nullopt;
    DWORD bytes = 0;
    HttpQueryInfoW(request_, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &bytes, nullptr);
    std::wstring head(bytes / sizeof(wchar_t) + 1, L'\0');
    if (bytes == 0 ||
        !HttpQueryInfoW(request_, HTTP_QUERY_RAW_HEADERS_CRLF, head.data(), &bytes, nullptr)) {
      error_ = {TransportFailure::noAnswerHead};
      return std::nullopt;
    }
    head.resize(bytes / sizeof(wchar_t));
    watch_.received(int64_t(head.size()), Clock::now());
    return codepage::utf16ToUtf8(std::u16string(head.begin(), head.end()));
  }

  int64_t read(char* into, size_t max) override {
    HINTERNET request;
    {
      std::lock_guard guard(lock_);
      if (!request_ || cutFor_ != TransportFailure::none) {
        closeRequest();
        // Without a cut, the request has already been let go: nothing more
        // of its answer will come.
        error_ = {cutFor_ == TransportFailure::none ? TransportFailure::connectionBroken : cutFor_};
        return -1;
      }
      request = request_;
      enter();
    }
    // A read waits only for what has arrived: one that waited to fill its
    // buffer would hide a drip from the watch.
    DWORD got = 0;
    DWORD available = 0;
    auto asked = Clock::now();
    BOOL ok = InternetQueryDataAvailable(request, &available, 0, 0);
    if (ok && available > 0)
      ok = InternetReadFile(request, into, std::min(DWORD(max), available), &got);
    DWORD error = GetLastError();
    std::lock_guard guard(lock_);
    if (failedCall(ok, asked, error)) return -1;
    watch_.received(int64_t(got), Clock::now());
    return int64_t(got);
  }

  void finish() override {
    std::lock_guard guard(lock_);
    closeRequest();
  }

  TransportError error() const override { return error_; }

  // From any thread: the request under way, if any, fails with `why`; a
  // call under way is cut by the watch once it has surely begun.
  void cut(TransportFailure why) {
    std::lock_guard guard(lock_);
    if (!request_) return;
    cutFor_ = why;
    if (!waiting_) closeRequest();
  }

  // From the source's watch: a call that has waited for too few bytes for
  // too long, or that a stop asked to cut, is cut once it has run for a
  // while.
  void watch(Clock::time_point now) {
    std::lock_guard guard(lock_);
    if (!request_ || !waiting_) return;
    if (cutFor_ == TransportFailure::none && !watch_.stalled(now)) return;
    // A drip returns from each call soon enough: it fails on its return.
    if (cutFor_ == TransportFailure::none) cutFor_ = TransportFailure::timeout;
    if (now - calledAt_ >= kSurelyInside) closeRequest();
  }

 private:
  // Takes over a new request handle, unless a stop came first.
  HINTERNET begin(HINTERNET opened) {
    std::lock_guard guard(lock_);
    if (*cancelled_) {
      InternetCloseHandle(opened);
      error_ = {TransportFailure::stopped};
      return nullptr;
    }
    request_ = opened;
    cutFor_ = TransportFailure::none;
    enter();
    watch_.restart(Clock::now());
    return opened;
  }

  // Under the lock, right before a call on request_.
  void enter() {
    waiting_ = true;
    calledAt_ = Clock::now();
  }

  void closeRequest() {
    if (request_) InternetCloseHandle(request_);
    request_ = nullptr;
  }

  // Under the lock, once a call on request_ begun at `began` has returned
  // `ok` with `error`: whether the exchange ends here, because the call
  // failed or another thread cut the request meanwhile; error_ says why.
  bool failedCall(BOOL ok, Clock::time_point began, DWORD error) {
    waiting_ = false;
    if (!request_ || cutFor_ != TransportFailure::none) {
      closeRequest();
      error_ = {cutFor_};
      return true;
    }
    if (ok) return false;
    error_ = errorAfter(began, error);
    return true;
  }

  // Some WinInet versions (Wine's among them) report a receive time-out as
  // a reset connection; a call that failed after waiting that long timed out.
  TransportError errorAfter(Clock::time_point began, DWORD error) const {
    if (Clock::now() - began >= std::chrono::milliseconds(timeouts_.idleMs))
      return {TransportFailure::timeout};
    return transportError(error);
  }

  UniqueInternet connection_;  // the server's; WinInet keeps its sockets alive between requests
  const Address& address_;
  Timeouts timeouts_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  TransportError error_;  // the owning thread's
  std::mutex lock_;
  // Guarded by lock_. The request handle, closed before connection_, its
  // parent; null once closed by anyone.
  HINTERNET request_ = nullptr;
  bool waiting_ = false;  // the owning thread is in a call on request_, or about to be
  Clock::time_point calledAt_{};
  TransportFailure cutFor_ = TransportFailure::none;  // why another thread closed it
  StallWatch watch_;
};

// The source knows its live connections, so that a stop reaches each one's
// request, and runs the watch over them while any exists.
class WinInetSource final : public RangedSource {
 public:
  WinInetSource(UniqueInternet internet, Address address, Timeouts timeouts)
      : internet_(std::move(internet)), address_(std::move(address)), timeouts_(timeouts) {
    watcher_ = std::thread([this] { watchLoop(); });
  }
  ~WinInetSource() override {
    {
      std::lock_guard guard(lock_);
      closing_ = true;
    }
    wake_.notify_all();
    watcher_.join();
  }

  std::unique_ptr<RangedConnection> connect() override {
    UniqueInternet connection(InternetConnectW(internet_.get(), address_.host.c_str(),
                                               address_.port, nullptr, nullptr,
                                               INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return nullptr;
    return std::make_unique<Tracked>(*this, std::move(connection), address_, timeouts_, cancelled_);
  }

  void cancel() override {
    *cancelled_ = true;
    std::lock_guard guard(lock_);
    for (auto* connection : live_) connection->cut(TransportFailure::stopped);
  }

 private:
  // A connection that the source knows for as long as it exists.
  class Tracked final : public WinInetConnection {
   public:
    Tracked(WinInetSource& source, UniqueInternet connection, const Address& address,
            const Timeouts& timeouts, std::shared_ptr<std::atomic<bool>> cancelled)
        : WinInetConnection(std::move(connection), address, timeouts, std::move(cancelled)),
          source_(source) {
      std::lock_guard guard(source_.lock_);
      source_.live_.insert(this);
    }
    ~Tracked() override {
      std::lock_guard guard(source_.lock_);
      source_.live_.erase(this);
    }

   private:
    WinInetSource& source_;
  };

  void watchLoop() {
    std::unique_lock guard(lock_);
    while (!wake_.wait_for(guard, std::chrono::milliseconds(250), [this] { return closing_; })) {
      auto now = Clock::now();
      for (auto* connection : live_) connection->watch(now);
    }
  }

  UniqueInternet internet_;
  Address address_;
  Timeouts timeouts_;
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  std::mutex lock_;  // before any connection's own lock
  std::condition_variable wake_;
  bool closing_ = false;
  std::set<WinInetConnection*> live_;
  std::thread watcher_;  // last: started once everything it reads exists
};

}  // namespace

std::unique_ptr<RangedSource> openRangedSource(const std::u16string& url, int connectionCount,
                                               const Timeouts& timeouts) {
  auto address = crack(std::wstring(url.begin(), url.end()));
  if (!address) return nullptr;
  UniqueInternet internet(InternetOpenW(nullptr, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!internet) return nullptr;
  setTimeouts(internet.get(), timeouts);
  // Windows allows few connections per server unless told otherwise. The
  // limit is process-wide, so it is only ever raised.
  for (DWORD option : {DWORD(INTERNET_OPTION_MAX_CONNS_PER_SERVER),
                       DWORD(INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER)}) {
    DWORD current = 0;
    DWORD size = sizeof current;
    if (InternetQueryOptionW(nullptr, option, &current, &size) && current >= DWORD(connectionCount))
      continue;
    DWORD count = DWORD(connectionCount);
    InternetSetOptionW(nullptr, option, &count, sizeof count);
  }
  return std::make_unique<WinInetSource>(std::move(internet), std::move(*address), timeouts);
}

}  // namespace pimsor::net
