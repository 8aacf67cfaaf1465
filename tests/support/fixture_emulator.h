#pragma once
// The emulator that this test program's CTest fixture started
// (pimsor_emulator_fixture in CMake): its files and its services' ports.
// By hand: tests/support/emulator_fixture.sh start DIR SOURCE CONTENT_SCRIPT
#include <regex>
#include <string>

#include "base/files.h"

namespace pimsor::test {

inline Text emulatorFile(const char* name) {
  Text path = Text(EMULATOR_DIR) + "/" + name;
#ifdef _WIN32
  path = "Z:" + path;  // Wine's drive for the Unix root
#endif
  return path;
}

// 0 when the emulator is not running.
inline int servicePort(const char* service) {
  const Text ports = files::readAll(emulatorFile("ports.json"));
  std::smatch m;
  if (!std::regex_search(ports, m, std::regex(std::string("\"") + service + "\": *([0-9]+)")))
    return 0;
  return std::stoi(m[1]);
}

}  // namespace pimsor::test
