#pragma once
// Starts the local service emulator for a native test suite and stops it
// afterwards. The configuration is written into a folder of its own; the
// services' ports are read back from the emulator's ports file.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace pimsor::test {

class Emulator {
 public:
  // `configJson` is the emulator's configuration; relative file names in it
  // are taken from `dir`.
  Emulator(const std::filesystem::path& dir, const std::string& configJson) : dir_(dir) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "config.json") << configJson;
    std::filesystem::remove(dir / "ports.json");
    std::string script = std::string(PIMSOR_SOURCE_DIR) + "/tools/emulator/emulator.py";
    std::string config = (dir / "config.json").string(), ports = (dir / "ports.json").string(),
                log = (dir / "log.jsonl").string();
    const char* argv[] = {"/usr/bin/python3", script.c_str(), "--config", config.c_str(),
                          "--ports-file", ports.c_str(), "--log", log.c_str(), nullptr};
    posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ);
    for (int i = 0; i < 100 && !std::filesystem::exists(dir / "ports.json"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::stringstream text;
    text << std::ifstream(dir / "ports.json").rdbuf();
    std::string s = text.str();
    std::regex entry("\"([a-z]+)\": *([0-9]+)");
    for (std::sregex_iterator it(s.begin(), s.end(), entry), end; it != end; ++it)
      ports_[(*it)[1]] = std::stoi((*it)[2]);
  }
  ~Emulator() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  int port(const std::string& service) const {
    auto it = ports_.find(service);
    return it == ports_.end() ? 0 : it->second;
  }
  std::string log() const {
    std::stringstream text;
    text << std::ifstream(dir_ / "log.jsonl").rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = 0;
  std::map<std::string, int> ports_;
};

}  // namespace pimsor::test
