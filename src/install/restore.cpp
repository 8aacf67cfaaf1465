/*
 * Undoes what the record says the program did, and builds a record for a folder an older version
 * left without one. restoreDefaults first clears the list in use and stops there if that fails. It
 * then clears the other recorded lists, keeping the packages of any that fail, and reloads the
 * record before it deletes packages, partial downloads, the marker file and ini.ini. After that it
 * rewrites or deletes the record, counts the files it leaves, and removes the folder only when it
 * is empty. restoreMessage turns the result into GBK text.
 */
#include "install/restore.h"

#include <algorithm>
#include <filesystem>

#include "base/failures.h"
#include "base/files.h"
#include "remote/hash.h"

namespace pimsor {

namespace {

namespace fs = std::filesystem;

// Appended to a client folder, this gives the list's path; clientOf strips it off again.
constexpr std::string_view kListInClient = "\\Game\\ClientZips.txt";
// Suffix of a download still in progress.
constexpr std::string_view kPartial = ".part";

// A text shorter than the end never matches.
bool endsWithName(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && sameAnyCase(text.substr(text.size() - end.size()), end);
}

// The client folder a recorded list belongs to; the program builds every
// list's path from it, so the end is ASCII.
Text clientOf(const Text& listPath) {
  // "D:\英雄联盟\Game\ClientZips.txt" gives "D:\英雄联盟"; a path without that end is returned whole.
  return endsWithName(listPath, kListInClient)
             ? listPath.substr(0, listPath.size() - kListInClient.size())
             : listPath;
}

// "D:\" of "D:\英雄联盟\Game\ClientZips.txt", "\\server\share\" of a
// network path: whether the place the list lives on is there at all.
bool driveReachable(const Text& listPath) {
  // For "D:\..." the first three characters are the drive root; otherwise the client folder itself
  // has to exist.
  if (listPath.size() >= 3 && listPath[1] == ':') return files::exists(listPath.substr(0, 3));
  return files::exists(clientOf(listPath));
}

// Passed to writeClientZips as the choice of skins: whatever the list held, none are asked for.
SkinList none(const SkinList&) {
  return {};
}

// An older list whose client is gone names nothing any more: only a list
// that is there, or one on a drive that is not reachable now, counts.
ListWrite clearOtherList(Disk& disk, const Text& listPath, const Paths& paths) {
  // A missing list on a reachable drive names nothing, so it counts as written; on an unreachable
  // drive it counts as not writable, so its packages are kept.
  if (disk.read(listPath).outcome == files::ReadOutcome::missing)
    return driveReachable(listPath) ? ListWrite::written : ListWrite::notWritable;
  return writeClientZips(disk, {listPath, paths.skinFolder}, none);
}

bool isPartialName(std::string_view name) {
  // "Ahri3.zip.part" has ".part" removed and counts only when what is left is a skin package's
  // name.
  if (!endsWithName(name, kPartial)) return false;
  name.remove_suffix(kPartial.size());
  return skinOfPackage(name).has_value();
}

// Names of regular files directly in the folder; an error ends the listing with what was gathered
// so far, and a missing folder gives none.
std::vector<Text> topLevelFiles(const Text& folder) {
  std::vector<Text> names;
  std::error_code ec;
  for (fs::directory_iterator it(files::toNative(folder), ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_regular_file(ec)) names.push_back(files::fromNative(it->path().filename()));
  return names;
}

// Counts every entry below that is not a directory, subfolders included; a symlink counts even
// when it points to a directory.
int filesBelow(const Text& folder) {
  int count = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(files::toNative(folder), ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_symlink(ec) || !it->is_directory(ec)) ++count;
  return count;
}

}  // namespace

RestoreResult restoreDefaults(Disk& disk, const Paths& paths, const Text& clientZipsPath) {
  RestoreResult result;
  // The list in use first: where it cannot be written, the game would look
  // for packages that are gone, so nothing goes.
  result.current = writeClientZips(disk, {clientZipsPath, paths.skinFolder}, none);
  if (result.current != ListWrite::written) {
    failures::record("restore: " + clientZipsPath + " not written; nothing deleted");
    return result;
  }
  // Read only after the list in use is written: a record that is there but unreadable stops
  // everything before any deletion.
  std::optional<Record> record = loadRecord(disk, paths.skinFolder);
  if (!record) {
    result.current = ListWrite::unreadable;
    return result;
  }
  std::vector<Text> kept;
  // The list in use was written above, so it is skipped here.
  for (const RecordedList& list : std::vector<RecordedList>(record->lists)) {
    if (sameAnyCase(list.path, clientZipsPath)) continue;
    if (clearOtherList(disk, list.path, paths) == ListWrite::written) continue;
    failures::record("restore: " + list.path + " not written; its packages stay");
    result.clientsLeft.push_back(clientOf(list.path));
    // A list that stays unwritten keeps every package it names out of the deletions below.
    kept.insert(kept.end(), list.listed.begin(), list.listed.end());
  }
  record = loadRecord(disk, paths.skinFolder);
  if (!record) {
    result.current = ListWrite::unreadable;
    return result;
  }
  // Iterates a copy because removePackage shrinks record->packages inside the loop.
  for (const RecordedPackage& package : std::vector<RecordedPackage>(record->packages)) {
    if (std::any_of(kept.begin(), kept.end(),
                    [&](const Text& name) { return sameAnyCase(name, package.name); }))
      continue;
    const Text path = paths.skinFolder + "\\" + package.name;
    // A package already gone, or one just deleted, leaves the record; one that cannot be deleted
    // stays recorded and goes into held.
    if (!files::exists(path) || files::removeFile(path)) {
      record->removePackage(package.name);
    } else {
      failures::record("restore: cannot delete " + path);
      result.held.push_back(path);
    }
  }
  // Leftover partial downloads are never recorded, so they are found by name; a failed deletion is
  // ignored.
  for (const Text& name : topLevelFiles(paths.skinFolder))
    if (isPartialName(name)) files::removeFile(paths.skinFolder + "\\" + name);
  files::removeFile(paths.markerFile());
  files::removeFile(paths.iniFile());
  // The lists that were written name nothing of the program's any more.
  std::erase_if(record->lists, [](const RecordedList& list) { return list.listed.empty(); });
  // With no package left, no list may name one, so all of them were erased above and the file
  // itself goes.
  if (record->packages.empty()) {
    files::removeFile(recordFile(paths.skinFolder));
  } else if (!saveRecord(disk, paths.skinFolder, *record)) {
    failures::record("restore: cannot write " + recordFile(paths.skinFolder));
  }
  const int recordLeft = files::exists(recordFile(paths.skinFolder)) ? 1 : 0;
  // Example: 5 files below the folder, the record still there and 2 packages still recorded gives
  // 5 − 1 − 2 = 2 files the program did not make.
  result.othersLeft = filesBelow(paths.skinFolder) - recordLeft -
                      static_cast<int>(record->packages.size());
  if (result.othersLeft > 0)
    failures::record("restore: " + std::to_string(result.othersLeft) +
                     " files the program did not make are kept in " + paths.skinFolder);
  // Only an empty folder goes: what the player keeps there stays.
  std::error_code ec;
  // Removing a directory succeeds only when it is empty; the error is ignored.
  fs::remove(files::toNative(paths.skinFolder), ec);
  return result;
}

Text restoreMessage(const RestoreResult& result, const Paths& paths) {
  // Nothing left behind of any kind gives the short message alone.
  if (result.clientsLeft.empty() && result.held.empty() && result.othersLeft <= 0)
    return gbk("英雄联盟变成了新的一样");
  Text message = gbk("已恢复默认。");
  if (!result.clientsLeft.empty())
    message += result.clientsLeft.front() +
               gbk(" 中的 ClientZips.txt 无法修改，它用到的皮肤包已保留；关闭那边的游戏或接上它所在的硬盘后，再点一次“删除所有文件”即可。");
  if (!result.held.empty())
    message += result.held.front() +
               (result.held.size() > 1 ? gbk(" 等 ") + std::to_string(result.held.size()) +
                                             gbk(" 个文件")
                                       : Text()) +
               gbk(" 正被游戏使用，关闭游戏后再点一次“删除所有文件”即可删除。");
  if (result.othersLeft > 0)
    message += paths.skinFolder + gbk(" 中有 ") + std::to_string(result.othersLeft) +
               gbk(" 个不是本程序下载的文件，已保留。");
  return message;
}

void adoptOlderPackages(Disk& disk, const Paths& paths, const Text& clientZipsPath,
                        const SkinList& recordedInUse) {
  // A record that is found or unreadable, rather than missing, leaves everything as it is.
  if (disk.read(recordFile(paths.skinFolder)).outcome != files::ReadOutcome::missing) return;
  // The older version's downloads were named <id>.zip.
  std::vector<Text> candidates;
  for (const Text& name : topLevelFiles(paths.skinFolder))
    if (skinOfPackage(name)) candidates.push_back(name);
  if (candidates.empty()) return;
  Record record;
  std::vector<Text> listed;
  const files::FileRead list = disk.read(clientZipsPath);
  const ClientZipsFile where{clientZipsPath, paths.skinFolder};
  std::string_view rest = list.bytes;
  // Splits the list at each CR or LF; each piece goes to programPackage together with the
  // candidates, and a non-empty result is one of them.
  while (list.outcome == files::ReadOutcome::found && !rest.empty()) {
    const size_t end = rest.find_first_of("\r\n");
    const Text package = programPackage(rest.substr(0, end), where, candidates);
    // The last line, with no line break after it, takes the rest of the text.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!package.empty()) listed.push_back(package);
  }
  // Adds the candidates that the skins recorded in use name; a name already adopted is skipped
  // through owns below.
  std::vector<Text> adopted = listed;
  for (const SkinChoice& skin : recordedInUse)
    for (const Text& name : candidates)
      if (sameAnyCase(name, packageName(skin))) adopted.push_back(name);
  for (const Text& name : adopted) {
    if (record.owns(name)) continue;
    const Text path = paths.skinFolder + "\\" + name;
    std::error_code ec;
    const auto size = fs::file_size(files::toNative(path), ec);
    // A size that cannot be read is recorded as 0.
    record.addPackage({name, ec ? 0 : static_cast<int64_t>(size), remote::fileSha256Hex(path)});
  }
  if (record.packages.empty()) return;
  // The list is recorded only when it named one of the candidates.
  if (!listed.empty()) record.setList(clientZipsPath, listed);
  if (saveRecord(disk, paths.skinFolder, record))
    failures::record("start: recorded " + std::to_string(record.packages.size()) +
                     " packages of an older version in " + recordFile(paths.skinFolder));
}

}  // namespace pimsor
