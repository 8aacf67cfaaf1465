#pragma once
// The emulator's package host over a temporary folder, for the downloader's
// tests. The emulator is a Linux program; the Windows build under Wine
// starts it the same way and reaches its folder through drive Z:.
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"

namespace pimsor::net::test {

class PackageHost {
 public:
  // Starts the host over a fresh folder holding `files` (name, contents).
  explicit PackageHost(const std::vector<std::pair<std::string, std::string>>& files);
  ~PackageHost();
  PackageHost(const PackageHost&) = delete;
  PackageHost& operator=(const PackageHost&) = delete;

  bool running() const { return port_ != 0; }
  // http://127.0.0.1:<port>/files/<name>[?query]
  std::string url(const std::string& name, const std::string& query = "") const;
  // A path for a downloaded file, as a program text.
  Text outputPath(const std::string& name) const;
  // What was downloaded to outputPath(name); nothing when it is missing.
  std::optional<Bytes> downloaded(const std::string& name) const;
  // The Range headers of the GETs whose path is exactly `path` (as sent,
  // "/files/x?q"), in the order they arrived.
  std::vector<std::string> rangesAsked(const std::string& path) const;
  // How many GETs there were of exactly `path`, with or without a Range.
  size_t requestsTo(const std::string& path) const;

 private:
  std::string folder_;  // Linux path
  int port_ = 0;
};

// Platform part: runs a /bin/sh command line and waits for it; maps a Linux
// path to one the test program can open.
int runShell(const std::string& command);
std::string programPath(const std::string& linuxPath);

Bytes readFile(const std::string& linuxPath);

// Whether a stop or a stall cuts short a call that is already waiting for
// the server. libcurl's is woken; Wine's WinInet closes a handle only once
// the call using it has returned, so there such a call ends by the receive
// time-out or with the next byte of a drip (Windows itself abandons it).
bool abandonsWaitingCalls();

}  // namespace pimsor::net::test
