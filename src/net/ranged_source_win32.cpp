#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "app/codepage.h"
#include "net/ranged_source.h"
#include "net/wininet_common.h"

namespace pimsor::net {
namespace {

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET h = nullptr) : h_(h) {}
  ~InternetHandle() { reset(); }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return h_; }
  HINTERNET release() { return std::exchange(h_, nullptr); }
  void reset(HINTERNET h = nullptr) {
    if (h_) InternetCloseHandle(h_);
    h_ = h;
  }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

// Packages are tens of megabytes: keep them out of the browser cache.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

// A stop is seen before every request and every read. A read that is
// already waiting ends by itself within the receive time-out: closing its
// handle from the stopping thread instead would race with the reader's own
// use of the same handle value, which WinInet may give to a new handle.
class WinInetConnection final : public RangedConnection {
 public:
  WinInetConnection(HINTERNET internet, const std::wstring& url,
                    std::shared_ptr<std::atomic<bool>> cancelled)
      : internet_(internet), url_(url), cancelled_(std::move(cancelled)) {}
  ~WinInetConnection() override { finish(); }

  std::optional<std::string> request(std::optional<ByteRange> range) override {
    finish();
    if (*cancelled_) {
      failure_ = "stopped";
      return std::nullopt;
    }
    std::wstring header;
    if (range)
      header =
          L"Range: bytes=" + std::to_wstring(range->first) + L"-" + std::to_wstring(range->last);
    request_.reset(InternetOpenUrlW(internet_, url_.c_str(), range ? header.c_str() : nullptr,
                                    DWORD(header.size()), kRequestFlags, 0));
    if (!request_) {
      failure_ = failureText(GetLastError());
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
    if (!InternetReadFile(request_.get(), into, DWORD(max), &got)) {
      failure_ = failureText(GetLastError());
      return -1;
    }
    return int64_t(got);
  }

  void finish() override { request_.reset(); }

  std::string failure() const override { return failure_; }

 private:
  HINTERNET internet_;
  std::wstring url_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
  InternetHandle request_;
  std::string failure_;
};

class WinInetSource final : public RangedSource {
 public:
  WinInetSource(HINTERNET internet, std::wstring url) : internet_(internet), url_(std::move(url)) {}

  std::unique_ptr<RangedConnection> connect() override {
    return std::make_unique<WinInetConnection>(internet_.get(), url_, cancelled_);
  }

  void cancel() override { *cancelled_ = true; }

 private:
  InternetHandle internet_;
  std::wstring url_;
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

std::unique_ptr<RangedSource> openRangedSource(const std::u16string& url, int connectionCount,
                                               const Timeouts& timeouts) {
  InternetHandle internet(InternetOpenW(nullptr, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!internet) return nullptr;
  // Every request made through this handle inherits its time limits.
  DWORD connect = DWORD(timeouts.connectMs);
  DWORD idle = DWORD(timeouts.idleMs);
  InternetSetOptionW(internet.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionW(internet.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &idle, sizeof idle);
  InternetSetOptionW(internet.get(), INTERNET_OPTION_SEND_TIMEOUT, &idle, sizeof idle);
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
  return std::make_unique<WinInetSource>(internet.release(), std::wstring(url.begin(), url.end()));
}

}  // namespace pimsor::net
