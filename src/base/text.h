#pragma once
// Texts are byte strings in code page 936 (GBK); positions count bytes.
// Bytes are raw file or HTTP data. Both are plain std::string so that the
// byte semantics stay visible and nothing converts behind the caller's back.
#include <cstdint>
#include <string>
#include <string_view>

namespace pimsor {

using Text = std::string;
using Bytes = std::string;

// The program's one name for each direction between UTF-8 (source
// literals, the console, the network's pages) and program texts. A
// character GBK lacks becomes "?".
Text gbk(std::string_view utf8);             // UTF-8 -> GBK text
std::string utf8(std::string_view gbkText);  // GBK text -> UTF-8

// `text` without the characters of `blanks` at either end.
std::string_view trim(std::string_view text, std::string_view blanks = " ");
// Blanks and tabs, and the CR that a CR LF line break leaves on a line.
inline constexpr std::string_view kLineBlanks = " \t\r";

// Whether a byte starts a GBK double-byte character. The byte after it
// belongs to the character even where it reads as an ASCII letter or as
// the backslash (0x5C).
constexpr bool isGbkLead(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}
// `c` in lower case where it is an ASCII letter.
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Whether two texts are the same but for the case of ASCII letters, on GBK
// character boundaries: the way Windows compares file names, and how INI
// names and champion identifiers are matched.
bool sameAnyCase(std::string_view a, std::string_view b);

}  // namespace pimsor
