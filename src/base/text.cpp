/*
 * Converts between GBK and UTF-8 by way of UTF-16, and holds the byte-wise trim and case-blind
 * compare.
 */
#include "base/text.h"

#include "base/codepage.h"

namespace pimsor {

Text gbk(std::string_view utf8) {
  return codepage::utf16ToGbk(codepage::utf8ToUtf16(utf8));
}
std::string utf8(std::string_view gbkText) {
  return codepage::utf16ToUtf8(codepage::gbkToUtf16(gbkText));
}

std::string_view trim(std::string_view text, std::string_view blanks) {
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  // A non-blank byte exists here, so find_last_not_of finds it; "  ab " gives "ab".
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool sameAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  bool trailByte = false;
  for (size_t i = 0; i < a.size(); ++i) {
    const bool same = trailByte ? a[i] == b[i] : asciiLower(a[i]) == asciiLower(b[i]);
    if (!same) return false;
    // The byte after a lead byte is compared exactly and is never taken as a lead itself, so each
    // pair is read as one character.
    trailByte = !trailByte && isGbkLead(a[i]);
  }
  return true;
}

}  // namespace pimsor
