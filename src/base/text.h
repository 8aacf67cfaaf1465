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

}  // namespace pimsor
