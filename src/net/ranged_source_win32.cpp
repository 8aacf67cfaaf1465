#include <windows.h>
#include <wininet.h>

#include <string>
#include <utility>

#include "base/codepage.h"
#include "base/win32/handles.h"
#include "net/ranged_source.h"

namespace pimsor::net {
namespace {

using win32::UniqueInternet;

// Packages are tens of megabytes: keep them out of the browser cache.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

class WinInetConnection final : public RangedConnection {
 public:
  WinInetConnection(HINTERNET internet, const std::wstring& url) : internet_(internet), url_(url) {}
  ~WinInetConnection() override { finish(); }

  std::optional<std::string> request(std::optional<ByteRange> range) override {
    finish();
    std::wstring header;
    if (range)
      header =
          L"Range: bytes=" + std::to_wstring(range->first) + L"-" + std::to_wstring(range->last);
    request_.reset(InternetOpenUrlW(internet_, url_.c_str(), range ? header.c_str() : nullptr,
                                    DWORD(header.size()), kRequestFlags, 0));
    if (!request_) return std::nullopt;
    DWORD bytes = 0;
    HttpQueryInfoW(request_.get(), HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &bytes, nullptr);
    if (bytes == 0) return std::nullopt;
    std::wstring head(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!HttpQueryInfoW(request_.get(), HTTP_QUERY_RAW_HEADERS_CRLF, head.data(), &bytes, nullptr))
      return std::nullopt;
    head.resize(bytes / sizeof(wchar_t));
    return codepage::utf16ToUtf8(std::u16string(head.begin(), head.end()));
  }

  int64_t read(char* into, size_t max) override {
    DWORD got = 0;
    if (!request_ || !InternetReadFile(request_.get(), into, DWORD(max), &got)) return -1;
    return int64_t(got);
  }

  void finish() override { request_.reset(); }

 private:
  HINTERNET internet_;
  std::wstring url_;
  UniqueInternet request_;
};

class WinInetSource final : public RangedSource {
 public:
  WinInetSource(UniqueInternet internet, std::wstring url)
      : internet_(std::move(internet)), url_(std::move(url)) {}

  std::unique_ptr<RangedConnection> connect() override {
    return std::make_unique<WinInetConnection>(internet_.get(), url_);
  }

 private:
  UniqueInternet internet_;
  std::wstring url_;
};

}  // namespace

std::unique_ptr<RangedSource> openRangedSource(const std::u16string& url, int connectionCount) {
  UniqueInternet internet(InternetOpenW(nullptr, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!internet) return nullptr;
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
  return std::make_unique<WinInetSource>(std::move(internet), std::wstring(url.begin(), url.end()));
}

}  // namespace pimsor::net
