#pragma once
// What a crash leaves for the player to send: a minidump per crash beside
// the failure log (crash-YYYYMMDD-HHMMSS.dmp, the three newest kept) and
// one line in the log naming the version, the system, the exception and
// where it struck. At the next start the program says once where the
// report lies.
#include <filesystem>
#include <optional>
#include <string_view>

namespace pimsor::crash {

inline constexpr int kKeptReports = 3;

// Installs the process-wide handler for exceptions nobody handles, on any
// thread, and for std::terminate and abort. Everything the handler needs
// is prepared here, since the heap may be what broke. Call it once, early,
// after the failure log's file is chosen. Per platform: only Windows
// writes reports.
void installHandler();

// The failure log's folder, where the reports go.
std::filesystem::path reportFolder();

// "crash-YYYYMMDD-HHMMSS.dmp": its names sort by time.
bool isReportName(std::string_view name);

// The newest report in `folder` when the player has not yet been told of
// it; it counts as told from then on. Nothing when there is no report or
// the newest one was told already.
std::optional<std::filesystem::path> takeUntoldReport(const std::filesystem::path& folder);

}  // namespace pimsor::crash
