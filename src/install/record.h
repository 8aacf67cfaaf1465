#pragma once
// What the program changed, written down in record.ini in the skin folder
// (GBK, beside ini.ini): every client list it has written, with the
// packages it last listed there, and every package it downloaded. A
// restore undoes exactly that, and nothing the player made.
//
//   [清单]
//   D:\英雄联盟\Game\ClientZips.txt=Ahri3.zip,Garen2.zip
//   [皮肤包]
//   Ahri3.zip=3145728,<SHA-256 in hex>
//
// Invariants: a list and a package appear once each (names compare
// without ASCII case); a list names only recorded packages.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/disk.h"
#include "base/text.h"

namespace pimsor {

struct RecordedPackage {
  Text name;  // "Ahri3.zip", a file right in the skin folder
  int64_t size = 0;
  Text sha256;  // lower-case hex
  bool operator==(const RecordedPackage&) const = default;
};

struct RecordedList {
  Text path;                  // <client>\Game\ClientZips.txt
  std::vector<Text> listed;   // the packages its last write named
  bool operator==(const RecordedList&) const = default;
};

struct Record {
  std::vector<RecordedList> lists;
  std::vector<RecordedPackage> packages;

  bool owns(std::string_view package) const;
  std::vector<Text> packageNames() const;
  const RecordedList* list(std::string_view path) const;
  // Adds or replaces.
  void setList(const Text& path, std::vector<Text> listed);
  void addPackage(RecordedPackage package);
  void removePackage(std::string_view name);
  bool empty() const { return lists.empty() && packages.empty(); }
  bool operator==(const Record&) const = default;
};

Bytes recordBytes(const Record& record);
Record parseRecord(std::string_view bytes);

Text recordFile(const Text& skinFolder);
// The record in the skin folder: empty where there is none yet, none where
// it is there but cannot be read (then nothing may be written on its word).
std::optional<Record> loadRecord(Disk& disk, const Text& skinFolder);
// Creates the skin folder where needed.
bool saveRecord(Disk& disk, const Text& skinFolder, const Record& record);

}  // namespace pimsor
