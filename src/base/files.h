#pragma once
// File-system access with GBK paths in Windows form ("C:\Skin\ini.ini").
// On Windows the path goes to the wide API; on Linux backslashes become
// slashes, so the same program texts address a test folder.
#include <filesystem>
#include <string_view>

#include "base/text.h"

namespace pimsor::files {

std::filesystem::path toNative(const Text& path);  // per platform
Text fromNative(const std::filesystem::path& path);  // per platform

bool exists(const Text& path);
// Whole-file read; empty bytes when the file is missing or unreadable.
Bytes readAll(const Text& path);

// A read that tells a file that is not there from one that could not be
// read: only the first may be taken for empty. A file held by another
// program without read sharing, or one the user may not read, is
// unreadable, never missing.
enum class ReadOutcome { found, missing, unreadable };
struct FileRead {
  ReadOutcome outcome = ReadOutcome::missing;
  Bytes bytes;  // the whole file, when found
  bool operator==(const FileRead&) const = default;
};
FileRead read(const Text& path);  // per platform
// Writes a file that does not exist yet; false when the name is taken or
// the file cannot be written, and then nothing is left behind.
bool createNew(const std::filesystem::path& path, std::string_view bytes);  // per platform
// Replaces the file's content; false when it cannot be written.
bool writeAll(const Text& path, std::string_view bytes);
// Writes beside the file, flushes that to the disk, then puts it in the
// file's place, keeping the file's attributes and permissions where the
// platform can: a reader never sees a half-written file, a failure leaves
// the old content in place, and a power cut leaves the old or the new
// content, never an empty file. The new content is on the disk when it
// returns true.
bool replaceAtomically(const Text& path, std::string_view bytes);
bool createFolder(const Text& path);  // an existing folder is no error
bool removeFile(const Text& path);
// Writes what the system still holds of the file to the disk.
bool flushToDisk(const Text& path);
// Renames over an existing file; the new name is on the disk when it
// returns true.
bool renameReplacing(const Text& from, const Text& to);
// Deletes a folder with everything in it, depth first. A link or junction
// inside is removed itself; what it points to is left alone.
bool removeTree(const Text& path);

// Platform parts.
bool isLink(const std::filesystem::path& p);
bool removeLink(const std::filesystem::path& p);
bool flushFile(const std::filesystem::path& p);
bool moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
// Puts `from` in the place of `to`, which keeps its attributes and
// permissions; a missing `to` is created. The result is on the disk.
bool replaceKeeping(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace pimsor::files
