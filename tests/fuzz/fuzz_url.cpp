// The address splitters of the request engine and the page fetch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/http_request.h"
#include "net/page_fetch.h"

namespace {
bool hasUpper(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view url(reinterpret_cast<const char*>(data), size);
  for (bool keepPort : {false, true})
    if (hasUpper(pimsor::urlHost(url, keepPort))) std::abort();
  int port = pimsor::urlPort(url);
  if (port < 0 || port > 65535) std::abort();
  if (!pimsor::urlPath(url).starts_with("/")) std::abort();

  if (hasUpper(pimsor::pageHost(url))) std::abort();
  port = pimsor::pagePort(url);
  if (port < 0 || port > 65535) std::abort();
  if (!pimsor::pagePath(url).starts_with("/")) std::abort();
  return 0;
}
