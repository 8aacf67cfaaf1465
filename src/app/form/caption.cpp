/*
 * Tests whether a GBK caption starts with a prefix, ignoring the case of ASCII letters; the byte
 * after a lead byte of 0x80 or above is compared exactly, since GBK trail bytes can fall in A–Z.
 */
#include "app/form/form.h"

namespace pimsor::form {

bool captionStartsWith(std::string_view caption, std::string_view prefix) {
  if (prefix.size() > caption.size()) return false;
  bool trail = false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    auto a = static_cast<unsigned char>(caption[i]);
    auto b = static_cast<unsigned char>(prefix[i]);
    if (!trail && a < 0x80) {
      if (a >= 'A' && a <= 'Z') a += 32;
      if (b >= 'A' && b <= 'Z') b += 32;
    }
    if (a != b) return false;
    trail = !trail && a >= 0x80;
  }
  return true;
}

}  // namespace pimsor::form
