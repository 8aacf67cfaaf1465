/*
 * Runs commands through std::system, opens Linux paths unchanged, and reports that waiting calls
 * are cut short.
 */
#include <cstdlib>

#include "net/downloader_host.h"

namespace pimsor::net::test {

int runShell(const std::string& command) {
  return std::system(command.c_str());
}

std::string programPath(const std::string& linuxPath) {
  return linuxPath;
}

bool abandonsWaitingCalls() {
  return true;
}

}  // namespace pimsor::net::test
