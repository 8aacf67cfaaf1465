#include <windows.h>

#include "base/codepage.h"
#include "base/files.h"
#include "base/win32/handles.h"

namespace pimsor::files {

std::filesystem::path toNative(const Text& path) {
  std::u16string w = codepage::gbkToUtf16(path);
  return std::filesystem::path(std::wstring(w.begin(), w.end()));
}

Text fromNative(const std::filesystem::path& path) {
  const std::wstring w = path.wstring();
  return codepage::utf16ToGbk(std::u16string(w.begin(), w.end()));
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

FileRead read(const Text& path) {
  win32::UniqueFile file(CreateFileW(toNative(path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    return {error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                ? ReadOutcome::missing
                : ReadOutcome::unreadable,
            {}};
  }
  FileRead result{ReadOutcome::found, {}};
  char buffer[64 * 1024];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) return {ReadOutcome::unreadable, {}};
    if (n == 0) break;
    result.bytes.append(buffer, n);
  }
  return result;
}

bool createNew(const std::filesystem::path& path, std::string_view bytes) {
  bool ok = false;
  {
    win32::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && FlushFileBuffers(file.get());
  }
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

// ReplaceFileW keeps the replaced file's security, attributes and streams,
// which a rename would give up for the new file's. Its backup name lets a
// failure part-way through be undone: with ERROR_UNABLE_TO_MOVE_REPLACEMENT_2
// the old content sits under that name and goes back. Where it is refused
// (a missing file, a file system without it) a plain rename does the job.
bool replaceKeeping(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::path backup = from;
  backup += L".old";
  // Not every ReplaceFileW carries the attributes over (Wine's does not):
  // they are put back by hand.
  const DWORD attributes = GetFileAttributesW(to.c_str());
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (ReplaceFileW(to.c_str(), from.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    DeleteFileW(backup.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept))
      SetFileAttributesW(to.c_str(), attributes & kKept);
    return flushFile(to);
  }
  switch (GetLastError()) {
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
      return false;  // both files keep their names
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      MoveFileExW(backup.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      return false;
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return false;  // held by another program: a rename would fail the same way
    default:
      return moveReplacing(from, to);
  }
}

}  // namespace pimsor::files
