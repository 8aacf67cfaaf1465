#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/codepage.h"
#include "base/win32/handles.h"
#include "net/ranged_source.h"
#include "net/wininet_common.h"

namespace pimsor::net {
namespace {

using win32::UniqueInternet;

using Clock = std::chrono::steady_clock;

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

// A stop is seen before every request and every read. A read that is
// already waiting ends by itself within the receive time-out: closing its
// handle from the stopping thread instead would race with the reader's own
// use of the same handle value, which WinInet may give to a new handle.
class WinInetConnection final : public RangedConnection {
 public:
  WinInetConnection(UniqueInternet connection, const Address& address, const Timeouts& timeouts,
                    std::shared_ptr<std::atomic<bool>> cancelled)
      : connection_(std::move(connection)),
        address_(address),
        timeouts_(timeouts),
        cancelled_(std::move(cancelled)) {}
  ~WinInetConnection() override { finish(); }

  std::optional<std::string> request(std::optional<ByteRange> range) override {
    finish();
    if (*cancelled_) {
      failure_ = "stopped";
      return std::nullopt;
    }
    request_.reset(
        HttpOpenRequestW(connection_.get(), L"GET", address_.path.c_str(), nullptr, nullptr,
                         nullptr, kRequestFlags | (address_.secure ? INTERNET_FLAG_SECURE : 0), 0));
    if (!request_) {
      failure_ = failureText(GetLastError());
      return std::nullopt;
    }
    setTimeouts(request_.get(), timeouts_);
    std::wstring header;
    if (range)
      header =
          L"Range: bytes=" + std::to_wstring(range->first) + L"-" + std::to_wstring(range->last);
    auto sent = Clock::now();
    if (!HttpSendRequestW(request_.get(), range ? header.c_str() : nullptr, DWORD(header.size()),
                          nullptr, 0)) {
      failure_ = failureAfter(sent);
      return std::nullopt;
    }
    DWORD bytes = 0;
    HttpQueryInfoW(request_.get(), HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &bytes, nullptr);
    std::wstring head(bytes / sizeof(wchar_t) + 1, L'\0');
    if (bytes == 0 || !HttpQueryInfoW(request_.get(), HTTP_QUERY_RAW_HEADERS_CRLF, head.data(),
                                      &bytes, nullptr)) {
      failure_ = "no answer head";
      return std::nullopt;
    }
    head.resize(bytes / sizeof(wchar_t));
    return codepage::utf16ToUtf8(std::u16string(head.begin(), head.end()));
  }

  int64_t read(char* into, size_t max) override {
    if (*cancelled_) {
      failure_ = "stopped";
      return -1;
    }
    DWORD got = 0;
    if (!request_) return -1;
    auto asked = Clock::now();
    if (!InternetReadFile(request_.get(), into, DWORD(max), &got)) {
      failure_ = failureAfter(asked);
      return -1;
    }
    return int64_t(got);
  }

  void finish() override { request_.reset(); }

  std::string failure() const override { return failure_; }

 private:
  // Some WinInet versions (Wine's among them) report a receive time-out as
  // a reset connection; a call that failed after waiting that long timed out.
  std::string failureAfter(Clock::time_point began) const {
    DWORD error = GetLastError();
    if (Clock::now() - began >= std::chrono::milliseconds(timeouts_.idleMs)) return "timeout";
    return failureText(error);
  }

  UniqueInternet connection_;  // the server's; WinInet keeps its sockets alive between requests
  const Address& address_;
  Timeouts timeouts_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  UniqueInternet request_;  // closed before connection_, its parent
  std::string failure_;
};

class WinInetSource final : public RangedSource {
 public:
  WinInetSource(UniqueInternet internet, Address address, Timeouts timeouts)
      : internet_(std::move(internet)), address_(std::move(address)), timeouts_(timeouts) {}

  std::unique_ptr<RangedConnection> connect() override {
    UniqueInternet connection(InternetConnectW(internet_.get(), address_.host.c_str(),
                                               address_.port, nullptr, nullptr,
                                               INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return nullptr;
    return std::make_unique<WinInetConnection>(std::move(connection), address_, timeouts_,
                                               cancelled_);
  }

  void cancel() override { *cancelled_ = true; }

 private:
  UniqueInternet internet_;
  Address address_;
  Timeouts timeouts_;
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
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
