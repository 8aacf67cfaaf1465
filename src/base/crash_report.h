#pragma once
// What a crash leaves for the player to send: a minidump per crash beside
// the failure log (crash-000123.dmp, numbered by a sequence that only
// grows, the three highest kept, none ever written over: a crash whose
// number another process took meanwhile takes the next) and one line in
// the log naming the version, the system, the exception, where it struck
// and the report. At the next start the program says once where the
// report lies.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pimsor::crash {

inline constexpr int kKeptReports = 3;
// Beside the reports: the number the last report took. Numbers never come
// from a clock, so a clock set back cannot make a new report look old.
inline constexpr char kLastNumberFile[] = "crash-last.txt";
inline constexpr int kNumberDigits = 6;

// Installs the process-wide handler for exceptions nobody handles, on any
// thread, and for std::terminate and abort. Everything the handler needs
// is prepared here, since the heap or the loader may be what broke. Call
// it once, early, after the failure log's file is chosen. Per platform:
// only Windows writes reports.
void installHandler();

// The failure log's folder, where the reports go.
std::filesystem::path reportFolder();

// The number of a report's name ("crash-000123.dmp": 123, at least six
// digits); none for any other name.
std::optional<uint64_t> reportNumber(std::string_view name);
bool isReportName(std::string_view name);
std::string reportName(uint64_t number);

// The number the next report in `folder` takes: above the last one kept in
// kLastNumberFile and above every report there.
uint64_t nextReportNumber(const std::filesystem::path& folder);

// The highest-numbered report in `folder` when the player has not yet been
// told of it; it counts as told from then on. Nothing when there is no
// report or that one was told already.
std::optional<std::filesystem::path> takeUntoldReport(const std::filesystem::path& folder);

}  // namespace pimsor::crash
