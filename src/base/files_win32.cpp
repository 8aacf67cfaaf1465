#include <windows.h>

#include "base/codepage.h"
#include "base/files.h"

namespace pimsor::files {

std::filesystem::path toNative(const Text& path) {
  std::u16string w = codepage::gbkToUtf16(path);
  return std::filesystem::path(std::wstring(w.begin(), w.end()));
}

// Junctions and symbolic links are reparse points; deleting one removes the
// link only, never what it points to.
bool isLink(const std::filesystem::path& p) {
  DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool removeLink(const std::filesystem::path& p) {
  DWORD a = GetFileAttributesW(p.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(p.c_str()) : DeleteFileW(p.c_str());
}

}  // namespace pimsor::files
