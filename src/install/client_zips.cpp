/*
 * Reads, takes apart, rebuilds and rewrites the client's package list. It tells the program's
 * lines from the rest by resolving each line as a path and matching it against the packages the
 * skin folder's record holds. splitClientZips keeps foreign lines byte for byte and turns owned
 * ones into a skin list, and clientZipsBytes puts the kept lines back and appends one line per
 * skin. writeClientZips runs this in a read, compare and reread loop, backs up a list the record
 * has never held, and saves the record before and after the replace so that it names every package
 * the list might name.
 */
#include "install/client_zips.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>

#include "base/failures.h"
#include "base/files.h"
#include "base/win_path.h"

namespace pimsor {

namespace {

namespace fs = std::filesystem;

// The cast keeps GBK bytes (0x80 and up) out of the control range.
bool isControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// An empty line counts as blank.
bool isBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || isControl(c); });
}

// The name a line gives the game: Windows drops trailing blanks and control
// characters when it opens a path, and blanks in front are no part of it
// either. A name holding control characters inside is no name.
std::string_view nameInLine(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || isControl(line[end - 1]))) --end;
  size_t begin = 0;
  while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
  std::string_view name = line.substr(begin, end - begin);
  // Only spaces and tabs are skipped in front, so any other leading control byte stays and rejects
  // the whole name. Two spaces, Ahri3.zip, a space and a CR give Ahri3.zip.
  for (char c : name)
    if (isControl(c)) return {};
  return name;
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// The folder the list is in: the client's Game folder.
std::string_view listFolder(std::string_view listPath) {
  // Drops the last part and the one separator before it: D:\英雄联盟\Game\ClientZips.txt gives
  // D:\英雄联盟\Game. The min keeps the length from wrapping when there is no separator before the
  // name.
  std::vector<std::string_view> parts = winpath::split(listPath);
  size_t nameLength = parts.back().size();
  return listPath.substr(0, listPath.size() - std::min(listPath.size(), nameLength + 1));
}

// What resolving needs of a list's place, made once per list.
struct Place {
  // skin is normalised against game, so it must stay declared after game: members initialise in
  // declaration order, and a relative skin folder resolves from the Game folder.
  explicit Place(const ClientZipsFile& list)
      : game(winpath::normalise(listFolder(list.path), {})),
        skin(winpath::normalise(list.skinFolder, game)) {}
  winpath::NormalPath game;
  winpath::NormalPath skin;
};

Text programPackageAt(std::string_view line, const Place& place, const std::vector<Text>& owned) {
  const std::string_view name = nameInLine(line);
  if (name.empty()) return {};
  const winpath::NormalPath path = winpath::normalise(name, place.game);
  const winpath::NormalPath& skin = place.skin;
  // The line must name a file directly inside the skin folder: the same root and exactly one more
  // name, with the shared names compared without regard to letter case.
  if (path.root != skin.root || path.names.size() != skin.names.size() + 1) return {};
  for (size_t i = 0; i < skin.names.size(); ++i)
    if (!sameAnyCase(path.names[i], skin.names[i])) return {};
  // The recorded spelling is returned, not the line's, so C:\skin\AHRI3.ZIP yields Ahri3.zip when
  // that name is recorded.
  for (const Text& package : owned)
    if (sameAnyCase(path.names.back(), package)) return package;
  return {};
}

std::vector<Text> packagesOf(const SkinList& skins) {
  std::vector<Text> names;
  for (const SkinChoice& skin : skins) names.push_back(packageName(skin));
  return names;
}

// A client folder as part of a file name: "D_英雄联盟". Separators and
// colons go, on GBK character boundaries.
Text asFileName(std::string_view listPath) {
  // The list sits in Game, so two folder steps give the client folder.
  std::string_view client = listFolder(listFolder(listPath));
  Text name;
  for (size_t i = 0; i < client.size(); ++i) {
    // A lead byte and its trail byte are copied as a pair, so a trail byte equal to a backslash is
    // not turned into '_'.
    if (isGbkLead(client[i]) && i + 1 < client.size()) {
      name += client.substr(i++, 2);
      continue;
    }
    const char c = client[i];
    // A colon right before a separator is dropped, so D:\英雄联盟 becomes D_英雄联盟 rather than D__英雄联盟.
    if (c == ':' && i + 1 < client.size() && isSeparator(client[i + 1])) continue;
    name += isSeparator(c) || c == ':' ? '_' : c;
  }
  return name;
}

constexpr size_t kBackupsKept = 10;

// A copy of the list as it was before the program first changed it, never
// overwritten: the player can always put the client's own list back. Named
// by the time first, so that the names sort from oldest to newest.
bool backUp(const Text& listPath, std::string_view bytes) {
  // The backup folder sits beside the failure log; an error from create_directories is not
  // checked.
  const fs::path folder = failures::file().parent_path() / "backup";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const Text base = Text(stamp) + " " + asFileName(listPath);
  Text name;
  bool written = false;
  // Tries up to 100 names, base and then base (2) to base (100), each followed by ClientZips.txt,
  // and stops at the first one createNew accepts.
  for (int n = 1; n <= 100 && !written; ++n) {
    name = base + (n == 1 ? Text() : " (" + std::to_string(n) + ")") + " ClientZips.txt";
    written = files::createNew(folder / files::toNative(name), bytes);
  }
  if (!written) {
    failures::record("list: cannot back up " + listPath + " as backup\\" + name);
    return false;
  }
  failures::record("list: " + listPath + " backed up as backup\\" + name + " beside this log");
  std::vector<fs::path> backups;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) backups.push_back(it->path());
  // Names start with a year-first timestamp, so sorting puts the oldest first. Every regular file
  // in the folder counts, and the oldest are removed until ten remain: with 13 files, indices 0 to
  // 2 go. Removal errors are ignored.
  std::sort(backups.begin(), backups.end());
  for (size_t i = 0; i + kBackupsKept < backups.size(); ++i) fs::remove(backups[i], ec);
  return true;
}

}  // namespace

Text programPackage(std::string_view line, const ClientZipsFile& list,
                    const std::vector<Text>& owned) {
  // A Place is built on each call, whereas splitClientZips builds one for the whole list.
  return programPackageAt(line, Place(list), owned);
}

const std::vector<Text>& builtInClientPackages() {
  // Built on first use and shared; this order is the order the default list writes them in.
  static const std::vector<Text> names{
      "Aatrox.zip",
      "Azir.zip",
      "CharacterAnimations.zip",
      "CharacterAnimations1.zip",
      "CharacterAnimations2.zip",
      "CharacterAnimations3.zip",
      "CharacterAnimations4.zip",
      "Characters.zip",
      "CharacterSkins.zip",
      "CharacterSkins1.zip",
      "CharacterTextures.zip",
      "CharacterTextures1.zip",
      "CharacterTextures2.zip",
      "CharacterTextures3.zip",
      "CharacterTextures4.zip",
      "CharacterTextures5.zip",
      "CharacterTextures6.zip",
      "CharacterTextures7.zip",
      "CharacterTextures8.zip",
      "Datas.zip",
      "Datas1.zip",
      "Datas2.zip",
      "Datas3.zip",
      "Jinx.zip",
      "Loading.zip",
      "Lucian.zip",
      "Particles.zip",
      "ParticleTextrues.zip",
      "ParticleTextrues1.zip",
      "ParticleTextrues2.zip",
      "ParticleTextrues3.zip",
      "ParticleTextrues4.zip",
      "Yasuo.zip",
  };
  return names;
}

bool isAnsiText(std::string_view list) {
  // A byte-order mark is refused even when no NUL follows it.
  if (list.substr(0, 2) == "\xFF\xFE" || list.substr(0, 2) == "\xFE\xFF") return false;
  return list.find('\0') == std::string_view::npos;
}

ClientZipsLines splitClientZips(std::string_view list, const ClientZipsFile& where,
                                const std::vector<Text>& owned) {
  ClientZipsLines lines;
  const Place place(where);
  bool first = true;
  while (!list.empty()) {
    // A line ends at the first CR or LF. CRLF is one two-byte break, while a lone CR or LF is one
    // break, so LF followed by CR makes an empty line between.
    size_t end = list.find_first_of("\r\n");
    size_t breakLength = end == std::string_view::npos ? 0
                         : list.substr(end, 2) == "\r\n" ? 2
                                                         : 1;
    ListEntry entry{Text(list.substr(0, end)),
                    end == std::string_view::npos ? Text() : Text(list.substr(end, breakLength))};
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + breakLength);
    // lines.ending takes the first line's break, and a first line without one leaves the default
    // CRLF. finalBreak is overwritten on every line, so in the end it tells whether the last line
    // had a break.
    if (first && !entry.ending.empty()) lines.ending = entry.ending;
    first = false;
    lines.finalBreak = !entry.ending.empty();
    // An owned line leaves kept either way, and one whose package skinOfPackage does not recognise
    // is dropped altogether. When two owned lines name the same champion, only the second one's
    // skin remains.
    const Text package = programPackageAt(entry.text, place, owned);
    if (package.empty()) {
      lines.kept.push_back(std::move(entry));
    } else if (auto skin = skinOfPackage(package)) {
      lines.skins = withSkin(withoutChampion(std::move(lines.skins), skin->champion), *skin);
    }
  }
  // Nothing of the client's: its default form, which the game needs.
  if (std::all_of(lines.kept.begin(), lines.kept.end(),
                  [](const ListEntry& e) { return isBlank(e.text); })) {
    lines.kept.clear();
    for (const Text& name : builtInClientPackages()) lines.kept.push_back({name, "\r\n"});
    lines.ending = "\r\n";
    lines.finalBreak = false;
  }
  return lines;
}

Bytes clientZipsBytes(const ClientZipsLines& lines, const SkinList& skins,
                      std::string_view skinFolder) {
  std::vector<ListEntry> entries = lines.kept;
  for (const SkinChoice& skin : skins)
    entries.push_back({packagePath(skinFolder, skin), lines.ending});
  Bytes out;
  for (size_t i = 0; i < entries.size(); ++i) {
    const ListEntry& e = entries[i];
    const bool last = i + 1 == entries.size();
    out += e.text;
    // A kept last line with no break gets lines.ending once skins follow it; only the final
    // entry's break depends on finalBreak. Kept lines a+CRLF and b with no break, one skin and
    // finalBreak false give a CRLF b CRLF, then the skin line with nothing after it.
    if (!last || lines.finalBreak) out += e.ending.empty() ? lines.ending : e.ending;
  }
  return out;
}

Bytes defaultClientZips() {
  // Feeding an empty list through splitClientZips yields the 33 built-in names, with CRLF between
  // them and none after the last.
  return clientZipsBytes(splitClientZips({}, {}, {}), {}, {});
}

ListRead readClientZips(Disk& disk, const ClientZipsFile& list, const Record& record) {
  ListRead read;
  read.found = disk.read(list.path);
  // Any outcome other than unreadable goes on with the bytes read.
  if (read.found.outcome == files::ReadOutcome::unreadable) {
    read.outcome = ListWrite::unreadable;
    return read;
  }
  if (!isAnsiText(read.found.bytes)) {
    read.outcome = ListWrite::unrecognised;
    return read;
  }
  read.lines = splitClientZips(read.found.bytes, list, record.packageNames());
  // Skins are checked against the disk, not the record: a recorded package whose file is gone
  // drops out.
  std::erase_if(read.lines.skins, [&](const SkinChoice& skin) {
    return !files::exists(packagePath(list.skinFolder, skin));
  });
  return read;
}

SkinList skinsInList(Disk& disk, const ClientZipsFile& list) {
  const std::optional<Record> record = loadRecord(disk, list.skinFolder);
  // A record that cannot be read gives no skins, and so does a list that is unreadable or not
  // ANSI, because lines then keeps its defaults.
  return record ? readClientZips(disk, list, *record).lines.skins : SkinList{};
}

ListWrite writeClientZips(Disk& disk, const ClientZipsFile& list, const SkinChange& change,
                          SkinList* skins) {
  std::optional<Record> record = loadRecord(disk, list.skinFolder);
  if (!record) {
    failures::record("list: " + recordFile(list.skinFolder) + " cannot be read; nothing written");
    return ListWrite::unreadable;
  }
  ListRead read = readClientZips(disk, list, *record);
  if (read.outcome != ListWrite::written) return read.outcome;
  SkinList next;
  Bytes bytes;
  // change runs at most twice: once for the first read, and once more if the list changed before
  // the reread. A second change gives up with changing.
  for (int attempt = 0;; ++attempt) {
    next = change(read.lines.skins);
    bytes = clientZipsBytes(read.lines, next, list.skinFolder);
    // A found list that would come out byte for byte the same is not written at all, while a list
    // that was not found is always written.
    if (read.found.outcome == files::ReadOutcome::found && bytes == read.found.bytes) {
      if (skins) *skins = next;
      return ListWrite::written;
    }
    // The client's patcher may be rewriting the list right now: what it
    // wrote must not be replaced by what was read before it.
    ListRead again = readClientZips(disk, list, *record);
    if (again.outcome != ListWrite::written) return again.outcome;
    // found is compared as a whole, so the list counts as unchanged only when the reread matches
    // the read the bytes were built from.
    if (again.found == read.found) break;
    if (attempt == 1) {
      failures::record("list: " + list.path + " changed twice while it was written; left as it is");
      return ListWrite::changing;
    }
    read = std::move(again);
  }
  const RecordedList* recorded = record->list(list.path);
  // Only a list that exists and that the record has never held is backed up; if the backup fails,
  // nothing is written.
  if (!recorded && read.found.outcome == files::ReadOutcome::found &&
      !backUp(list.path, read.found.bytes))
    return ListWrite::notBackedUp;
  // Until the list is written, the record holds what it may name either
  // way: a restore after a failed write then misses nothing.
  std::vector<Text> listed = packagesOf(next);
  std::vector<Text> either = recorded ? recorded->listed : std::vector<Text>{};
  either.insert(either.end(), listed.begin(), listed.end());
  const Record before = *record;
  record->setList(list.path, either);
  // The record is saved only when setList actually changed it.
  if (*record != before && !saveRecord(disk, list.skinFolder, *record)) {
    failures::record("list: cannot write " + recordFile(list.skinFolder) + "; nothing written");
    return ListWrite::notWritable;
  }
  // If this replace fails, the saved record keeps the widened set, naming both the old and the new
  // packages.
  if (!disk.replace(list.path, bytes)) return ListWrite::notWritable;
  const Record widened = *record;
  // The record is narrowed to what the new list names. A failed save here is only logged and the
  // write still counts, because the record then names more than the list, never less.
  record->setList(list.path, listed);
  if (*record != widened && !saveRecord(disk, list.skinFolder, *record))
    failures::record("list: cannot write " + recordFile(list.skinFolder));
  if (skins) *skins = next;
  return ListWrite::written;
}

}  // namespace pimsor
