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
constexpr std::string_view kPrefix = "crash-";
constexpr std::string_view kSuffix = ".dmp";
constexpr size_t kMaxDigits = 18;  // far beyond any count of crashes, within 64 bits

std::optional<uint64_t> numberIn(std::string_view digits) {
  if (digits.empty() || digits.size() > kMaxDigits) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + uint64_t(c - '0');
  }
  return value;
}

// Calls `visit` with the number and name of every report in `folder`.
template <typename Visit>
void forEachReport(const std::filesystem::path& folder, Visit visit) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    auto u8 = entry.path().filename().u8string();  // string() may throw on other names
    std::string name(u8.begin(), u8.end());
    if (auto number = reportNumber(name)) visit(*number, name);
  }
}

}  // namespace

std::filesystem::path reportFolder() {
  return failures::file().parent_path();
}

std::optional<uint64_t> reportNumber(std::string_view name) {
  if (name.size() < kPrefix.size() + kNumberDigits + kSuffix.size() ||
      name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return std::nullopt;
  return numberIn(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()));
}

bool isReportName(std::string_view name) {
  return reportNumber(name).has_value();
}

std::string reportName(uint64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < size_t(kNumberDigits)) digits.insert(0, kNumberDigits - digits.size(), '0');
  return std::string(kPrefix) + digits + std::string(kSuffix);
}

uint64_t nextReportNumber(const std::filesystem::path& folder) {
  std::string last;
  std::ifstream(folder / kLastNumberFile) >> last;
  uint64_t highest = numberIn(last).value_or(0);
  forEachReport(folder, [&](uint64_t number, const std::string&) {
    if (number > highest) highest = number;
  });
  return highest + 1;
}

std::optional<std::filesystem::path> takeUntoldReport(const std::filesystem::path& folder) {
  if (folder.empty()) return std::nullopt;
  std::optional<uint64_t> newest;
  std::string newestName;
  forEachReport(folder, [&](uint64_t number, const std::string& name) {
    if (newest && number <= *newest) return;
    newest = number;
    newestName = name;
  });
  if (!newest) return std::nullopt;

  std::string told;
  std::ifstream(folder / kToldFile) >> told;
  if (auto toldNumber = reportNumber(told); toldNumber && *newest <= *toldNumber)
    return std::nullopt;
  // Told even when this cannot be written down: the notice then comes
  // again at the next start, which beats never.
  std::ofstream(folder / kToldFile, std::ios::binary | std::ios::trunc) << newestName;
  return folder / newestName;
}

}  // namespace pimsor::crash
