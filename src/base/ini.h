#pragma once
// Reading and writing one value of an INI file kept as GBK bytes, the way
// the Windows profile functions lay it out on a Chinese system. We do it
// ourselves because the wide profile functions would write the system's
// own code page, which is not GBK everywhere.
#include "base/disk.h"
#include "base/text.h"

namespace pimsor::ini {

// Section and key names compare without ASCII case, as Windows does;
// blanks around keys and values are ignored.
Text readValue(std::string_view content, std::string_view section, std::string_view key);
// Returns the content with the value set, adding the section or the key
// where missing and keeping every other line as it was.
Bytes withValue(std::string_view content, std::string_view section, std::string_view key,
                std::string_view value);

// Whole-file helpers. A file that exists but cannot be read is never
// written: writing it would lose every value that could not be read.
Text readFileValue(const Text& path, std::string_view section, std::string_view key);
bool writeFileValue(const Text& path, std::string_view section, std::string_view key,
                    std::string_view value, Disk& disk = localDisk());

}  // namespace pimsor::ini
