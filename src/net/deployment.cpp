#include "net/deployment.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <set>

#include "base/failures.h"
#include "base/files.h"
#include "base/ini.h"

namespace pimsor::deployment {

Text valueIn(std::string_view iniContent, std::string_view key, std::string_view builtInDefault) {
  Text found = ini::readValue(iniContent, "deployment", key);
  return found.empty() ? Text(builtInDefault) : found;
}

namespace {

// Read on every call: the file is tiny and a tool may rewrite it between
// runs of a long-lived test process.
Text deploymentFile() {
  return files::readAll(executableFolder() + "\\deployment.ini");
}

enum class OutOfRange { builtIn, nearestBound };

// A setting outside its range takes the built-in value, or the nearest
// bound for the network limits, and says so in the failure log once per
// process: the file is read before every request. A value that is no
// number at all always takes the built-in one.
int64_t inRange(std::string_view iniContent, std::string_view key, int64_t builtIn, int64_t least,
                int64_t most, OutOfRange rule = OutOfRange::builtIn) {
  Text text = ini::readValue(iniContent, "deployment", key);
  if (text.empty()) return builtIn;
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole = end == text.data() + text.size();
  if (error == std::errc() && whole && value >= least && value <= most) return value;
  int64_t used = builtIn;
  if (rule == OutOfRange::nearestBound && whole && error == std::errc())
    used = std::clamp(value, least, most);
  else if (rule == OutOfRange::nearestBound && whole && error == std::errc::result_out_of_range)
    used = text.front() == '-' ? least : most;
  Text line = "deployment.ini: " + Text(key) + "=" + text + " is not within " +
              std::to_string(least) + " to " + std::to_string(most) + "; " + std::to_string(used) +
              " is used";
  static std::mutex lock;
  static std::set<Text> told;
  std::lock_guard guard(lock);
  if (told.insert(line).second) failures::record(line);
  return used;
}

constexpr int64_t kLeastMs = 1000;   // 1 s
constexpr int64_t kMostMs = 600000;  // 10 min
constexpr int64_t kMostFloorPerSecond = 4096;

}  // namespace

net::Timeouts timeoutsIn(std::string_view iniContent) {
  net::Timeouts limits;
  constexpr auto bound = OutOfRange::nearestBound;
  limits.connectMs =
      int(inRange(iniContent, "connect_timeout_ms", limits.connectMs, kLeastMs, kMostMs, bound));
  limits.idleMs =
      int(inRange(iniContent, "receive_timeout_ms", limits.idleMs, kLeastMs, kMostMs, bound));
  // The drip rule's floor is at most 4 KiB a second: a 4 Mbit/s line gives
  // each of twelve connections about 40 KB/s, and a higher floor would cut
  // ordinary connections.
  const int64_t most = std::max<int64_t>(1, kMostFloorPerSecond * limits.idleMs / 1000);
  limits.lowSpeedBytes =
      inRange(iniContent, "low_speed_bytes", std::min(limits.lowSpeedBytes, most), 1, most, bound);
  return limits;
}

int64_t maxPackageBytesIn(std::string_view iniContent) {
  return inRange(iniContent, "max_package_bytes", kMaxPackageBytes, 1, INT64_MAX);
}

int64_t maxPackageBytes() {
  return maxPackageBytesIn(deploymentFile());
}

int64_t maxInflatedBytesIn(std::string_view iniContent) {
  return inRange(iniContent, "max_inflated_bytes", kMaxInflatedBytes, 1, INT64_MAX);
}

int64_t maxInflatedBytes() {
  return maxInflatedBytesIn(deploymentFile());
}

net::Timeouts timeouts() {
  return timeoutsIn(deploymentFile());
}

Text value(std::string_view key, std::string_view builtInDefault) {
  return valueIn(deploymentFile(), key, builtInDefault);
}

Text homePageHost() {
  return value("home_page_host", PIMSOR_HOME_PAGE_HOST);
}
Text announcementHost() {
  return value("announcement_host", PIMSOR_ANNOUNCEMENT_HOST);
}
Text shareHost() {
  return value("share_host", PIMSOR_SHARE_HOST);
}

}  // namespace pimsor::deployment
