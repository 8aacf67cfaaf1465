#pragma once
// The failure log a user sends along with "请到官群反馈该问题": one line per
// failure, the local time and what failed, in a small file of the user's
// local application data (%LOCALAPPDATA%\Pimsor助手\pimsor.log on Windows).
// It stays under 1 MiB: once the file would pass half of that it becomes
// pimsor.log.1, replacing the older one, and a new file starts.
//
// Callers describe the step, the range, the try, the status or the error;
// never an access code, a cookie or a download address, which may carry a
// token of the user's session.
#include <cstdint>
#include <filesystem>

#include "base/text.h"

namespace pimsor::failures {

inline constexpr uintmax_t kFileLimit = 512 * 1024;

// Appends one line (a GBK text, written as UTF-8). Safe from any thread; a
// log that cannot be written is given up silently, since the failure it
// describes has already been reported to the user.
void record(const Text& what);

// The file in use; tests point it at a folder of their own.
std::filesystem::path file();
void useFile(const std::filesystem::path& path);

// The platform's place for it. Per platform.
std::filesystem::path defaultFile();

}  // namespace pimsor::failures
