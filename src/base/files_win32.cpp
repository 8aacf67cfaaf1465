#include <windows.h>

#include "base/codepage.h"
#include "base/files.h"
#include "base/win32/handles.h"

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

// FlushFileBuffers needs a handle with write access; it writes every cached
// page of the file, those a mapping changed included.
bool flushFile(const std::filesystem::path& p) {
  win32::UniqueFile file(CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && FlushFileBuffers(file.get());
}

bool moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace pimsor::files
