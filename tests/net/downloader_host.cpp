/*
 * Runs the emulator's package host as a background Linux process over a fresh temporary folder,
 * and answers the tests from the files that process writes. The constructor writes the fixtures
 * and a config, launches the emulator, saves its pid and polls ports.json for the port. The
 * destructor kills that pid and deletes the folder. rangesAsked and requestsTo rescan the whole
 * JSON-lines log on each call, so they see every request logged so far.
 */
#include "net/downloader_host.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace pimsor::net::test {
namespace {

bool writeFile(const std::string& linuxPath, const std::string& bytes) {
  std::ofstream out(programPath(linuxPath), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

std::string emulatorScript() {
  return std::string(PIMSOR_SOURCE_DIR) + "/tools/emulator/emulator.py";
}

// The value of "key": <number or "text" or null> in one JSON line.
std::string jsonField(const std::string& line, const std::string& key) {
  // Matches only the exact form "key": with one space; a missing key and a null value both give an
  // empty string.
  std::string marker = "\"" + key + "\": ";
  size_t at = line.find(marker);
  if (at == std::string::npos) return "";
  at += marker.size();
  if (line.compare(at, 4, "null") == 0) return "";
  // A bare number ends at the next comma or brace, so "port": 41234} gives "41234"; a string value
  // ends at its next quote.
  if (line[at] != '"') return line.substr(at, line.find_first_of(",}", at) - at);
  size_t end = line.find('"', at + 1);
  return line.substr(at + 1, end - at - 1);
}

}  // namespace

Bytes readFile(const std::string& linuxPath) {
  std::ifstream in(programPath(linuxPath), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

PackageHost::PackageHost(const std::vector<std::pair<std::string, std::string>>& files) {
  std::random_device seed;
  folder_ = "/tmp/pimsor-dl-" + std::to_string(seed()) + std::to_string(seed() % 100000);
  // If the folders cannot be made, port_ stays 0 and running() reports false.
  if (runShell("mkdir -p " + folder_ + "/files " + folder_ + "/out") != 0) return;
  for (const auto& [name, bytes] : files) writeFile(folder_ + "/files/" + name, bytes);
  writeFile(folder_ + "/config.json",
            R"({"services": {"packages": {"port": 0, "root": "files"}}})");
  // The trailing & puts the emulator in the background so runShell returns at once; $! is its pid,
  // kept for the destructor.
  runShell("cd " + folder_ + " && /usr/bin/python3 " + emulatorScript() + " --config " + folder_ +
           "/config.json --ports-file " + folder_ + "/ports.json --log " + folder_ +
           "/log.jsonl </dev/null >" + folder_ + "/emulator.out 2>&1 & echo $! >" + folder_ +
           "/pid");
  // Up to 200 polls 50 ms apart, about 10 s in all; ports.json may be absent or empty until the
  // emulator writes it.
  for (int i = 0; i < 200 && port_ == 0; ++i) {
    std::string ports = readFile(folder_ + "/ports.json");
    if (!ports.empty()) port_ = std::atoi(jsonField(ports, "packages").c_str());
    if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

PackageHost::~PackageHost() {
  runShell("kill $(cat " + folder_ + "/pid) 2>/dev/null; rm -rf " + folder_);
}

std::string PackageHost::url(const std::string& name, const std::string& query) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/files/" + name +
         (query.empty() ? "" : "?" + query);
}

Text PackageHost::outputPath(const std::string& name) const {
  return programPath(folder_ + "/out/" + name);
}

std::optional<Bytes> PackageHost::downloaded(const std::string& name) const {
  std::ifstream in(programPath(folder_ + "/out/" + name), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> PackageHost::rangesAsked(const std::string& path) const {
  std::vector<std::string> ranges;
  std::istringstream log(readFile(folder_ + "/log.jsonl"));
  for (std::string line; std::getline(log, line);) {
    // The path compared includes the query, so requests that differ only in their tag are counted
    // apart.
    if (jsonField(line, "method") != "GET" || jsonField(line, "path") != path) continue;
    std::string range = jsonField(line, "range");
    if (!range.empty()) ranges.push_back(range);
  }
  return ranges;
}

size_t PackageHost::requestsTo(const std::string& path) const {
  size_t count = 0;
  std::istringstream log(readFile(folder_ + "/log.jsonl"));
  for (std::string line; std::getline(log, line);)
    if (jsonField(line, "method") == "GET" && jsonField(line, "path") == path) ++count;
  return count;
}

}  // namespace pimsor::net::test
