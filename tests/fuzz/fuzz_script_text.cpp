// The message decoder over arbitrary GBK bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/script_text.h"

namespace {
// Printable ASCII with nothing the decoder acts on.
bool plain(std::string_view text) {
  for (char c : text)
    if (c < 0x20 || c > 0x7E || c == '\\' || c == '%' || c == '\'' || c == '{') return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  pimsor::Text decoded = pimsor::unescapeScriptText(text);
  if (plain(text) && decoded != text) std::abort();
  return 0;
}
