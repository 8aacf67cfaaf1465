#include "base/crash_report.h"

#include <cctype>
#include <fstream>
#include <string>
#include <system_error>

#include "base/failures.h"

namespace pimsor::crash {
namespace {

// Holds the name of the newest report the player was told of.
constexpr char kToldFile[] = "crash-told.txt";

}  // namespace

std::filesystem::path reportFolder() {
  return failures::file().parent_path();
}

bool isReportName(std::string_view name) {
  constexpr std::string_view pattern = "crash-########-######.dmp";
  if (name.size() != pattern.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(name[i]));
    if (pattern[i] == '#' ? !digit : name[i] != pattern[i]) return false;
  }
  return true;
}

std::optional<std::filesystem::path> takeUntoldReport(const std::filesystem::path& folder) {
  if (folder.empty()) return std::nullopt;
  std::string newest;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    auto u8 = entry.path().filename().u8string();  // string() may throw on other names
    std::string name(u8.begin(), u8.end());
    if (isReportName(name) && name > newest) newest = name;
  }
  if (newest.empty()) return std::nullopt;

  std::string told;
  std::ifstream(folder / kToldFile) >> told;
  if (newest <= told) return std::nullopt;
  // Told even when this cannot be written down: the notice then comes
  // again at the next start, which beats never.
  std::ofstream(folder / kToldFile, std::ios::binary | std::ios::trunc) << newest;
  return folder / newest;
}

}  // namespace pimsor::crash
