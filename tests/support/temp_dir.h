#pragma once
// A fresh folder per test, removed afterwards; paths in the program's own
// Windows form (backslashes), which the Linux file port understands.
#include <filesystem>
#include <random>
#include <string>

#include "base/files.h"
#include "base/text.h"

namespace pimsor::test {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("pimsor-test-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder as a program text, with `sub` (GBK, backslashes) appended.
  Text text(const Text& sub = "") const {
    Text base = gbk(path_.string());
    return sub.empty() ? base : base + "\\" + sub;
  }
  std::filesystem::path path() const { return path_; }

  void writeFile(const Text& sub, std::string_view bytes) const {
    Text full = text(sub);
    std::filesystem::create_directories(files::toNative(full).parent_path());
    files::writeAll(full, bytes);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace pimsor::test
