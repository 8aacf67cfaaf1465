#pragma once
// The real disk with faults a test puts in its way: files that are there
// but cannot be read (held by a game without read sharing), and a hook
// that runs before a read, where a test plays the client's patcher
// rewriting a file between the program's read and its replace.
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "base/disk.h"

namespace pimsor::test {

class FaultyDisk final : public Disk {
 public:
  std::set<Text> unreadable;
  std::set<Text> unwritable;
  // Called with the path and the number of reads of it so far (1 first).
  std::function<void(const Text& path, int read)> beforeRead;

  // Read from the job's thread and the test's alike.
  files::FileRead read(const Text& path) override {
    const int n = count(path);
    if (beforeRead) beforeRead(path, n);
    if (unreadable.count(path)) return {files::ReadOutcome::unreadable, {}};
    return localDisk().read(path);
  }
  bool replace(const Text& path, std::string_view bytes) override {
    return !unwritable.count(path) && localDisk().replace(path, bytes);
  }
  int reads(const Text& path) const {
    std::lock_guard guard(lock_);
    auto it = reads_.find(path);
    return it == reads_.end() ? 0 : it->second;
  }

 private:
  int count(const Text& path) {
    std::lock_guard guard(lock_);
    return ++reads_[path];
  }
  mutable std::mutex lock_;
  std::map<Text, int> reads_;
};

}  // namespace pimsor::test
