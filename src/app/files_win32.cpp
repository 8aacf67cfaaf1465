/*
 * Makes a native path from GBK bytes by way of UTF-16, leaving separators as they are.
 */
#include "app/codepage.h"
#include "app/files.h"

namespace pimsor::files {

std::filesystem::path toNative(const Text& path) {
  std::u16string w = codepage::gbkToUtf16(path);
  return std::filesystem::path(std::wstring(w.begin(), w.end()));
}

}  // namespace pimsor::files
