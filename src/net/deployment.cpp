#include "net/deployment.h"

#include "base/files.h"
#include "base/ini.h"

namespace pimsor::deployment {

Text valueIn(std::string_view iniContent, std::string_view key, std::string_view builtInDefault) {
  Text found = ini::readValue(iniContent, "deployment", key);
  return found.empty() ? Text(builtInDefault) : found;
}

// Read on every call: the file is tiny and a tool may rewrite it between
// runs of a long-lived test process.
Text value(std::string_view key, std::string_view builtInDefault) {
  return valueIn(files::readAll(executableFolder() + "\\deployment.ini"), key, builtInDefault);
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
