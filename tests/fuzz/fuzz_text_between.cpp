// textBetween over arbitrary text and markers: "text\0before\0after", the
// first byte choosing the start position and the case rule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text_between.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int start = static_cast<int8_t>(data[0]) / 2;
  bool matchCase = data[0] & 1;
  std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t a = in.find('\0');
  size_t b = a == std::string_view::npos ? a : in.find('\0', a + 1);
  if (b == std::string_view::npos) return 0;
  std::string_view text = in.substr(0, a), before = in.substr(a + 1, b - a - 1),
                   after = in.substr(b + 1);
  pimsor::Text cut = pimsor::textBetween(text, before, after, start, matchCase);
  // The cut is always a piece of the text.
  if (!cut.empty() && text.find(cut) == std::string_view::npos) std::abort();
  return 0;
}
