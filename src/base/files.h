#pragma once
// File-system access with GBK paths in Windows form ("C:\Skin\ini.ini").
// On Windows the path goes to the wide API; on Linux backslashes become
// slashes, so the same program texts address a test folder.
#include <filesystem>
#include <string_view>

#include "base/text.h"

namespace pimsor::files {

std::filesystem::path toNative(const Text& path);  // per platform

bool exists(const Text& path);
// Whole-file read; empty bytes when the file is missing or unreadable.
Bytes readAll(const Text& path);
// Replaces the file's content; false when it cannot be written.
bool writeAll(const Text& path, std::string_view bytes);
// Writes beside the file, flushes that to the disk, then renames it over
// the file: a reader never sees a half-written file, a failure leaves the
// old content in place, and a power cut leaves the old or the new content,
// never an empty file.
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

}  // namespace pimsor::files
