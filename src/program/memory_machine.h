#pragma once
// A machine in memory: registry values, files with their times, drives.
// Tests set it up as a player's machine would be and count what the search
// asked of it.
#include <map>
#include <tuple>

#include "program/machine.h"

namespace pimsor {

class MemoryMachine final : public Machine {
 public:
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
  bool isFile(const Text& path) const override;
  std::optional<int64_t> lastWritten(const Text& path) const override;
  std::vector<Text> subfolders(const Text& folder, size_t limit) const override;
  Text spelling(const Text& folder) const override;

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

  std::map<Text, Entry> entries_;  // by folded path
  struct Key {
    Text spelling;
    std::map<Text, Text> values;  // by folded name
  };
  std::map<KeyId, Key> registry_;
  std::vector<Drive> drives_;
};

}  // namespace pimsor
