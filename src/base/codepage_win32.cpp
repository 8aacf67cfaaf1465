/*
 * Implements the code-page conversions with MultiByteToWideChar and WideCharToMultiByte. Each is
 * called twice, first to learn the length and then to fill a string of exactly that size. char16_t
 * and wchar_t are both 16 bits wide on Windows, so the strings are reinterpreted rather than
 * copied unit by unit.
 */
#include <windows.h>

#include "base/codepage.h"

namespace pimsor::codepage {
namespace {

constexpr UINT kGbk = 936;

std::u16string toWide(UINT cp, std::string_view in) {
  if (in.empty()) return {};
  int n = MultiByteToWideChar(cp, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
  // A failed size query gives 0, and so an empty result.
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(cp, 0, in.data(), static_cast<int>(in.size()),
                      reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::string fromWide(UINT cp, std::u16string_view in) {
  if (in.empty()) return {};
  auto w = reinterpret_cast<const wchar_t*>(in.data());
  int n = WideCharToMultiByte(cp, 0, w, static_cast<int>(in.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, w, static_cast<int>(in.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::u16string gbkToUtf16(std::string_view gbk) { return toWide(kGbk, gbk); }
std::string utf16ToGbk(std::u16string_view wide) { return fromWide(kGbk, wide); }
std::u16string utf8ToUtf16(std::string_view utf8) { return toWide(CP_UTF8, utf8); }
std::string utf16ToUtf8(std::u16string_view wide) { return fromWide(CP_UTF8, wide); }

}  // namespace pimsor::codepage
