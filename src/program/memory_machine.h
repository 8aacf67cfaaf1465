#pragma once
// A machine in memory: registry values, files with their times, drives.
// Tests set it up as a player's machine would be and count what the search
// asked of it.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "program/machine.h"

namespace pimsor {

class MemoryMachine final : public Machine {
 public:
  // Holds every answer of the machine's shares (what a look's thread
  // keeps) until opened; the machine itself answers at once. A look on a
  // thread cannot end before the test says so, so a look past its deadline
  // needs no clock. An answer held longer than ten seconds is given anyway,
  // so that a test that forgets to open it fails instead of hanging.
  class Gate {
   public:
    void open();
    void pass() const;

   private:
    mutable std::mutex lock_;
    mutable std::condition_variable opened_;
    mutable bool open_ = false;
  };
  std::shared_ptr<Gate> hold();

  // HKCU\Software is one in both views, as on Windows 7 and later.
  void setRegistryText(Hive hive, RegistryView view, const Text& key, const Text& name,
                       const Text& value);
  // The file and every folder above it, spelt as given.
  void addFile(const Text& path, int64_t written = 0, const Bytes& content = {});
  void addFolder(const Text& path);
  void addDrive(const Text& root, DriveKind kind);

  Text programDataFolder = "C:\\ProgramData";
  // Every path isFile was asked about, in order.
  mutable std::vector<Text> fileChecks;

  std::optional<Text> registryText(Hive hive, RegistryView view, const Text& key,
                                   const Text& name) const override;
  std::vector<Text> registrySubkeys(Hive hive, RegistryView view, const Text& key,
                                    size_t limit) const override;
  Text programData() const override { return programDataFolder; }
  std::optional<Bytes> readSmallFile(const Text& path, size_t limit) const override;
  std::vector<Drive> drives() const override { return drives_; }
  // A drive added with addDrive has its kind; a share is a network drive;
  // any other letter that holds a folder is fixed.
  DriveKind driveKind(const Text& path) const override;
  bool isFile(const Text& path) const override;
  std::optional<int64_t> lastWritten(const Text& path) const override;
  std::vector<Text> subfolders(const Text& folder, size_t limit) const override;
  Text spelling(const Text& folder) const override;
  // A copy, gate and all: what the test sets up afterwards is not seen.
  std::shared_ptr<const Machine> share() const override;

 private:
  struct Entry {
    Text spelling;
    bool folder = false;
    int64_t written = 0;
    Bytes content;
  };
  using KeyId = std::tuple<Hive, RegistryView, Text>;
  KeyId keyId(Hive hive, RegistryView view, const Text& key) const;
  const Entry* find(const Text& path) const;
  void wait() const {
    if (gate_) gate_->pass();
  }

  std::map<Text, Entry> entries_;  // by folded path
  struct Key {
    Text spelling;
    std::map<Text, Text> values;  // by folded name
  };
  std::map<KeyId, Key> registry_;
  std::vector<Drive> drives_;
  std::shared_ptr<Gate> gate_;       // a share's: holds its answers
  std::shared_ptr<Gate> shareGate_;  // given to the shares
};

}  // namespace pimsor
