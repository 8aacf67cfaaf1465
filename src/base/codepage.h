#pragma once
// Code-page conversions. The program keeps texts as GBK bytes (code page
// 936) whatever the system's own code page is, and talks to Windows in
// UTF-16, so Chinese paths and captions survive on any system.
#include <string>
#include <string_view>

namespace pimsor::codepage {

std::u16string gbkToUtf16(std::string_view gbk);
std::string utf16ToGbk(std::u16string_view wide);
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view wide);

}  // namespace pimsor::codepage
