/*
 * Holds, writes and parses the record in the skin folder: the packages the program placed there
 * and which of them each client list names. Record keeps one rule: a list may name only packages
 * the record holds. setList filters by owns and removePackage strikes a package from every list,
 * so parseRecord reads all packages before it sets any list. Names and paths are matched with
 * sameAnyCase.
 */
#include "install/record.h"

#include <algorithm>
#include <charconv>

#include "base/files.h"

namespace pimsor {

namespace {

Text listsSection() {
  return gbk("清单");
}
Text packagesSection() {
  return gbk("皮肤包");
}

// Empty parts are dropped: a,,b, gives a and b.
std::vector<Text> splitCommas(std::string_view text) {
  std::vector<Text> parts;
  while (!text.empty()) {
    size_t comma = text.find(',');
    if (std::string_view part = text.substr(0, comma); !part.empty()) parts.emplace_back(part);
    text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
  }
  return parts;
}

}  // namespace

bool Record::owns(std::string_view package) const {
  return std::any_of(packages.begin(), packages.end(),
                     [&](const RecordedPackage& p) { return sameAnyCase(p.name, package); });
}

std::vector<Text> Record::packageNames() const {
  std::vector<Text> names;
  for (const RecordedPackage& p : packages) names.push_back(p.name);
  return names;
}

// The pointer points into lists, so a later setList that appends a new list can leave it dangling.
const RecordedList* Record::list(std::string_view path) const {
  auto it = std::find_if(lists.begin(), lists.end(),
                         [&](const RecordedList& l) { return sameAnyCase(l.path, path); });
  return it == lists.end() ? nullptr : &*it;
}

// Names the record does not own are dropped first. A path already present in any letter case keeps
// its stored spelling and gets the new names.
void Record::setList(const Text& path, std::vector<Text> listed) {
  std::erase_if(listed, [&](const Text& name) { return !owns(name); });
  auto it = std::find_if(lists.begin(), lists.end(),
                         [&](const RecordedList& l) { return sameAnyCase(l.path, path); });
  if (it == lists.end())
    lists.push_back({path, std::move(listed)});
  else
    it->listed = std::move(listed);
}

// Removing first also strikes a re-added package from every list, and its entry moves to the end.
void Record::addPackage(RecordedPackage package) {
  removePackage(package.name);
  packages.push_back(std::move(package));
}

void Record::removePackage(std::string_view name) {
  std::erase_if(packages, [&](const RecordedPackage& p) { return sameAnyCase(p.name, name); });
  for (RecordedList& list : lists)
    std::erase_if(list.listed, [&](const Text& listed) { return sameAnyCase(listed, name); });
}

// Lists come first, then packages, each line ending in CRLF, with size and sha256 joined by a
// comma. Paths and names are written as they are.
Bytes recordBytes(const Record& record) {
  Bytes out = "[" + listsSection() + "]\r\n";
  for (const RecordedList& list : record.lists) {
    out += list.path + "=";
    for (size_t i = 0; i < list.listed.size(); ++i) out += (i ? "," : "") + list.listed[i];
    out += "\r\n";
  }
  out += "[" + packagesSection() + "]\r\n";
  for (const RecordedPackage& p : record.packages)
    out += p.name + "=" + std::to_string(p.size) + "," + p.sha256 + "\r\n";
  return out;
}

// A path may hold "=", a package name and the values never do: the key
// ends at the last one.
Record parseRecord(std::string_view bytes) {
  Record record;
  std::vector<RecordedList> lists;
  Text section;
  while (!bytes.empty()) {
    // CR and LF each end a line, so a CRLF leaves an empty line between, which has no = and is
    // skipped.
    size_t end = bytes.find_first_of("\r\n");
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = Text(line.substr(1, line.size() - 2));
      continue;
    }
    // D:\x=y\Game\ClientZips.txt=Ahri3.zip splits at its last =. Lines before any section or in
    // other sections are ignored, and = at position 0 means an empty key.
    size_t equals = line.rfind('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    const Text key(line.substr(0, equals));
    const std::string_view value = line.substr(equals + 1);
    if (section == listsSection()) {
      lists.push_back({key, splitCommas(value)});
    } else if (section == packagesSection()) {
      RecordedPackage p{key, 0, {}};
      const size_t comma = value.find(',');
      // A size that does not parse stays 0, and a value with no comma leaves sha256 empty. A
      // repeated package line replaces the earlier one through addPackage.
      std::from_chars(value.data(), value.data() + value.substr(0, comma).size(), p.size);
      if (comma != std::string_view::npos) p.sha256 = Text(value.substr(comma + 1));
      record.addPackage(std::move(p));
    }
  }
  // Once the packages are known: lists may name only what the record holds.
  for (RecordedList& list : lists) record.setList(list.path, std::move(list.listed));
  return record;
}

Text recordFile(const Text& skinFolder) {
  return skinFolder + "\\record.ini";
}

std::optional<Record> loadRecord(Disk& disk, const Text& skinFolder) {
  const files::FileRead read = disk.read(recordFile(skinFolder));
  // Only an unreadable record gives nullopt; any other outcome parses the bytes read.
  if (read.outcome == files::ReadOutcome::unreadable) return std::nullopt;
  return parseRecord(read.bytes);
}

bool saveRecord(Disk& disk, const Text& skinFolder, const Record& record) {
  // The folder is created first, and if that fails nothing is written.
  return files::createFolder(skinFolder) && disk.replace(recordFile(skinFolder), recordBytes(record));
}

}  // namespace pimsor
