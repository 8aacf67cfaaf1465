// The address splitters of the request engine and the page fetch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/http_request.h"
#include "net/page_fetch.h"

namespace {
// Only ASCII capitals count, so bytes above 0x7F never make a host fail.
bool hasUpper(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view url(reinterpret_cast<const char*>(data), size);
  // Both splitters get the same bytes and each must give a lowercase host, a port from 0 to 65535
  // and a path starting with "/", whatever the input.
  for (const pimsor::UrlParts& parts : {pimsor::splitUrl(url), pimsor::splitPageUrl(url)}) {
    if (hasUpper(parts.host)) std::abort();
    if (parts.port < 0 || parts.port > 65535) std::abort();
    if (!parts.path.starts_with("/")) std::abort();
  }
  return 0;
}
