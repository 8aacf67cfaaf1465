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

// Source files are UTF-8: gbk() turns a literal into a program text.
Text gbk(std::string_view utf8);   // UTF-8 source literal -> GBK text
std::string utf8(std::string_view gbkText);  // GBK text -> UTF-8

}  // namespace pimsor
