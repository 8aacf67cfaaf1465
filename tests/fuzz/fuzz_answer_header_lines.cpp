// The request engine's reading of an answer's raw header block: the
// cookies it sets and where it redirects.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/http_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  pimsor::net::AnswerHeaderLines lines = pimsor::net::readAnswerHeaderLines(raw);
  // Nothing comes from lines that are not there.
  if (raw.find("Set-Cookie") == std::string_view::npos && !lines.newCookies.empty()) std::abort();
  if (raw.find("Location:") == std::string_view::npos && lines.location) std::abort();
  return 0;
}
