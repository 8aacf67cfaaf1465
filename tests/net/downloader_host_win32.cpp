#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "net/downloader_host.h"

// Wine starts a Linux program named by its Linux path like any other, but
// gives no handle to wait on: the command leaves its exit status in a file.
namespace pimsor::net::test {

int runShell(const std::string& command) {
  std::random_device seed;
  std::string marker = "/tmp/pimsor-dl-shell-" + std::to_string(seed()) + std::to_string(seed());
  std::string line = "/bin/sh -c \"{ " + command + "; }; echo $? >" + marker + ".tmp && mv " +
                     marker + ".tmp " + marker + "\"";
  std::wstring wide(line.begin(), line.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return -1;
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  for (int i = 0; i < 3000; ++i) {
    std::ifstream in(programPath(marker));
    int code = -1;
    if (in >> code) {
      in.close();
      DeleteFileA(programPath(marker).c_str());
      return code;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

std::string programPath(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

bool abandonsWaitingCalls() {
  return false;
}

}  // namespace pimsor::net::test
