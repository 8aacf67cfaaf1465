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
// Writes beside the file, then renames over it, so a reader never sees a
// half-written file and a failure leaves the old content in place.
bool replaceAtomically(const Text& path, std::string_view bytes);
bool createFolder(const Text& path);  // an existing folder is no error
bool removeFile(const Text& path);
bool renameReplacing(const Text& from, const Text& to);
// Deletes a folder with everything in it, depth first. A link or junction
// inside is removed itself; what it points to is left alone.
bool removeTree(const Text& path);

// Platform parts of removeTree.
bool isLink(const std::filesystem::path& p);
bool removeLink(const std::filesystem::path& p);

}  // namespace pimsor::files
