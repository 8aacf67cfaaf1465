#include "net/deployment.h"

#include <charconv>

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

template <typename Number>
Number positive(std::string_view iniContent, std::string_view key, Number builtIn) {
  Text text = ini::readValue(iniContent, "deployment", key);
  Number value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return builtIn;
  return value;
}

int positiveMs(std::string_view iniContent, std::string_view key, int builtIn) {
  return positive(iniContent, key, builtIn);
}

int64_t positiveBytes(std::string_view iniContent, std::string_view key, int64_t builtIn) {
  return positive(iniContent, key, builtIn);
}

}  // namespace

net::Timeouts timeoutsIn(std::string_view iniContent) {
  net::Timeouts limits;
  limits.connectMs = positiveMs(iniContent, "connect_timeout_ms", limits.connectMs);
  limits.idleMs = positiveMs(iniContent, "receive_timeout_ms", limits.idleMs);
  return limits;
}

net::Timeouts timeouts() {
  return timeoutsIn(deploymentFile());
}

int64_t maxInflatedBytesIn(std::string_view iniContent) {
  return positiveBytes(iniContent, "max_inflated_bytes", kMaxInflatedBytes);
}

int64_t maxInflatedBytes() {
  return maxInflatedBytesIn(deploymentFile());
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
