#include "program/game_folder.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "base/failures.h"
#include "base/win_path.h"

namespace pimsor::game {

namespace {

constexpr char kGameKey[] = "Software\\Tencent\\LOL";
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The file is a few hundred bytes; anything far larger is not the Riot
// client's list.
constexpr size_t kRiotFileLimit = 64 * 1024;
// A machine has a few hundred uninstall entries; the bound keeps a damaged
// registry from stalling the start.
constexpr size_t kUninstallEntryLimit = 4000;
// Folders a pick is searched within: D:\ with two levels below it is
// thousands on a full drive; past this the player is asked to pick closer.
constexpr size_t kFoldersBelowLimit = 2000;
constexpr int kLevelsAbove = 4;

Text viewName(RegistryView view) {
  return view == RegistryView::Bits32 ? " (32-bit view)" : " (64-bit view)";
}
Text hiveName(Hive hive) {
  return hive == Hive::CurrentUser ? "HKCU\\" : "HKLM\\";
}

// The recorded candidates, normalised and each folder once.
class Candidates {
 public:
  void add(const Text& recorded, const Text& origin) {
    auto full = winpath::parseFull(recorded);
    if (!full) return;
    // The game's key records the launcher's folder on older installs, and
    // some records name the launcher itself or another folder of the game:
    // the folder above is the game's, as it is for a pick.
    bool asPick = false;
    if (!full->names.empty()) {
      const Text last = winpath::fold(full->names.back());
      if (last == "client.exe") {
        full->names.pop_back();
        asPick = true;
      } else {
        asPick = last == "tcls" || last == "launcher" || last == "game";
      }
    }
    Text folder = full->text();
    if (!seen_.insert(winpath::fold(folder)).second) return;
    list_.push_back({std::move(folder), origin, asPick});
  }
  std::vector<Candidate> take() { return std::move(list_); }

 private:
  std::set<Text> seen_;
  std::vector<Candidate> list_;
};

void addGameKey(const Machine& m, Candidates& out) {
  const Text key = kGameKey;
  if (auto path = m.registryText(Hive::CurrentUser, RegistryView::Bits32, key, "InstallPath"))
    out.add(*path, "HKCU\\" + key + " InstallPath");
  for (RegistryView view : {RegistryView::Bits32, RegistryView::Bits64}) {
    if (auto path = m.registryText(Hive::LocalMachine, view, key, "InstallPath"))
      out.add(*path, "HKLM\\" + key + " InstallPath" + viewName(view));
  }
}

void addUninstallEntries(const Machine& m, Candidates& out) {
  const Text gameName = gbk("英雄联盟");
  for (Hive hive : {Hive::LocalMachine, Hive::CurrentUser}) {
    for (RegistryView view : {RegistryView::Bits32, RegistryView::Bits64}) {
      for (const Text& entry : m.registrySubkeys(hive, view, kUninstallKey, kUninstallEntryLimit)) {
        const Text key = Text(kUninstallKey) + "\\" + entry;
        auto name = m.registryText(hive, view, key, "DisplayName");
        if (!name || trim(*name) != gameName) continue;
        for (const char* value : {"InstallLocation", "InstallSource"}) {
          if (auto path = m.registryText(hive, view, key, value))
            out.add(*path, hiveName(hive) + key + " " + value + viewName(view));
        }
      }
    }
  }
}

void addRiotInstalls(const Machine& m, Candidates& out) {
  const Text programData = m.programData();
  if (programData.empty()) return;
  const Text file = winpath::join(programData, "Riot Games\\RiotClientInstalls.json");
  auto json = m.readSmallFile(file, kRiotFileLimit);
  if (!json) return;
  for (const Text& root : riotInstallRoots(*json)) out.add(root, file);
}

void addUsualFolders(const Machine& m, Candidates& out) {
  const char* const usual[] = {"WeGameApps\\英雄联盟", "英雄联盟", "腾讯游戏\\英雄联盟",
                               "Program Files\\腾讯游戏\\英雄联盟",
                               "Program Files (x86)\\腾讯游戏\\英雄联盟"};
  for (const Drive& drive : m.drives()) {
    // A removable or network drive may be slow to answer or gone; a record
    // may still name one, but the look does not wander onto it.
    if (drive.kind != DriveKind::Fixed) continue;
    for (const char* folder : usual)
      out.add(winpath::join(drive.root, gbk(folder)), "the usual folders on " + drive.root);
  }
}

// The game's own programs: the launchers and the game's executables. Its
// updater rewrites them at every patch; this program never writes them.
constexpr const char* kGamePrograms[] = {"TCLS\\Client.exe", "Launcher\\Client.exe",
                                         "Game\\League of Legends.exe",
                                         "LeagueClient\\LeagueClient.exe"};

int64_t changedAt(const Machine& m, const Text& root) {
  int64_t newest = 0;
  for (const char* program : kGamePrograms)
    newest = std::max(newest, m.lastWritten(winpath::join(root, program)).value_or(0));
  return newest;
}

std::optional<Install> installAt(const Machine& m, const Text& folder, const Text& origin) {
  if (!holdsGame(m, folder)) return std::nullopt;
  Text root = m.spelling(folder);
  if (root.empty()) root = folder;
  return Install{root, origin, changedAt(m, root)};
}

// The newest install; on a tie the one trusted first. One install reached
// under two spellings counts once.
std::optional<Found> newest(std::vector<Install> installs) {
  std::set<Text> seen;
  std::erase_if(installs,
                [&](const Install& i) { return !seen.insert(winpath::fold(i.root)).second; });
  if (installs.empty()) return std::nullopt;
  auto chosen = installs.begin();
  for (auto it = installs.begin(); it != installs.end(); ++it)
    if (it->changed > chosen->changed) chosen = it;
  Found found{*chosen, {}};
  installs.erase(chosen);
  found.others = std::move(installs);
  return found;
}

std::optional<Found> below(const Machine& m, const Text& pick, const Text& origin) {
  std::vector<Install> installs;
  size_t budget = kFoldersBelowLimit;
  std::vector<Text> nextLevel;
  for (const Text& name : m.subfolders(pick, budget)) {
    const Text folder = winpath::join(pick, name);
    --budget;
    if (auto install = installAt(m, folder, origin))
      installs.push_back(*install);
    else
      nextLevel.push_back(folder);
  }
  for (const Text& folder : nextLevel) {
    if (budget == 0) break;
    for (const Text& name : m.subfolders(folder, budget)) {
      --budget;
      if (auto install = installAt(m, winpath::join(folder, name), origin))
        installs.push_back(*install);
    }
  }
  return newest(std::move(installs));
}

// What the log says of an install found from a pick, by how it was
// reached.
struct PickOrigins {
  Text at, above, below;
};

// The pick itself, the folder up to four levels above it, or the newest
// within two levels below it.
std::optional<Found> walkFromPick(const Machine& m, const Text& pick, const PickOrigins& origins) {
  if (pick.empty()) return std::nullopt;
  if (auto install = installAt(m, pick, origins.at)) return Found{*install, {}};
  Text folder = pick;
  for (int level = 0; level < kLevelsAbove; ++level) {
    auto up = winpath::parent(folder);
    if (!up) break;
    folder = *up;
    if (auto install = installAt(m, folder, origins.above)) return Found{*install, {}};
  }
  return below(m, pick, origins.below);
}

// A drive that may take seconds to answer, or ask for a disc: a record
// pointing there is likely stale (an installer run from a USB stick or a
// share), and start-up does not wait for it.
const char* slowDrive(DriveKind kind) {
  switch (kind) {
    case DriveKind::Removable:
      return "a removable";
    case DriveKind::Optical:
      return "an optical";
    case DriveKind::Network:
      return "a network";
    default:
      return nullptr;
  }
}

// The folder's drive is gone, or its root does not answer: the folder may
// be back once the drive is.
bool outOfReach(const Machine& m, const Text& folder) {
  auto full = winpath::parseFull(folder);
  if (!full) return false;
  return m.driveKind(folder) == DriveKind::Missing ||
         m.spelling(winpath::join(full->root, "")).empty();
}

Text duration(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// The text of every string of a JSON document, keys included, escapes
// undone (UTF-8); a string with a broken escape is left out.
std::vector<std::string> jsonStrings(std::string_view json);

}  // namespace

bool holdsGame(const Machine& machine, const Text& folder) {
  if (folder.empty()) return false;
  return machine.isFile(winpath::join(folder, "TCLS\\Client.exe")) ||
         machine.isFile(winpath::join(folder, "Launcher\\Client.exe"));
}

std::vector<Candidate> recordedCandidates(const Machine& machine) {
  Candidates out;
  addGameKey(machine, out);
  addUninstallEntries(machine, out);
  addRiotInstalls(machine, out);
  addUsualFolders(machine, out);
  return out.take();
}

Look findGame(const Machine& machine) {
  Look look;
  std::vector<Install> installs;
  for (const Candidate& c : recordedCandidates(machine)) {
    if (const char* kind = slowDrive(machine.driveKind(c.folder))) {
      look.notes.push_back("game folder: not looked at, on " + Text(kind) + " drive: " + c.folder +
                           ", from " + c.origin);
      continue;
    }
    if (!c.asPick) {
      if (auto install = installAt(machine, c.folder, c.origin)) installs.push_back(*install);
      continue;
    }
    if (auto found = walkFromPick(machine, c.folder, {c.origin, c.origin, c.origin})) {
      installs.push_back(std::move(found->chosen));
      for (Install& other : found->others) installs.push_back(std::move(other));
    }
  }
  look.found = newest(std::move(installs));
  return look;
}

std::optional<Found> gameFromPick(const Machine& machine, const Text& pick) {
  return walkFromPick(machine, pick,
                      {"the pick", "above the pick " + pick, "below the pick " + pick});
}

StartLook lookAtStart(const Machine& machine, const Text& stored) {
  StartLook look;
  if (!stored.empty()) {
    if (holdsGame(machine, stored)) {
      look.outcome = StartLook::Outcome::stored;
      return look;
    }
    look.storedOutOfReach = outOfReach(machine, stored);
    look.notes.push_back(look.storedOutOfReach
                             ? "game folder: the stored folder " + stored +
                                   " cannot be reached now: its drive or share does not answer"
                             : "game folder: the stored folder " + stored +
                                   " no longer holds the game");
  }
  Look found = findGame(machine);
  for (Text& note : found.notes) look.notes.push_back(std::move(note));
  look.found = std::move(found.found);
  look.outcome = look.found ? StartLook::Outcome::found : StartLook::Outcome::nothing;
  return look;
}

StartLook lookAtStartWithin(std::shared_ptr<const Machine> machine, const Text& stored,
                            std::chrono::milliseconds limit) {
  // Shared by the look and the waiter; whichever lets go last frees it.
  struct Shared {
    std::mutex lock;
    std::condition_variable done;
    std::optional<StartLook> result;
  };
  auto shared = std::make_shared<Shared>();
  try {
    std::thread([machine = std::move(machine), stored, shared] {
      try {
        StartLook look;
        try {
          look = lookAtStart(*machine, stored);
        } catch (...) {
          look = StartLook{};  // a look that failed found nothing
        }
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->result = std::move(look);
        shared->done.notify_all();
      } catch (...) {
        // Nothing leaves the thread: the waiter sees a late look.
      }
    }).detach();
  } catch (const std::system_error&) {
    StartLook none;
    none.notes.push_back(
        "game folder: no thread for the look; start-up goes on as if nothing was found");
    return none;
  }
  std::unique_lock<std::mutex> lock(shared->lock);
  if (shared->done.wait_for(lock, limit, [&] { return shared->result.has_value(); }))
    return std::move(*shared->result);
  StartLook late;
  late.outcome = StartLook::Outcome::late;
  late.notes.push_back("game folder: the look took longer than " + duration(limit) +
                       "; start-up goes on as if nothing was found, and its answer is dropped");
  return late;
}

void logFound(const Found& found) {
  failures::record("game folder: " + found.chosen.root + ", from " + found.chosen.origin);
  for (const Install& other : found.others)
    failures::record("game folder: not the newest, left aside: " + other.root + ", from " +
                     other.origin);
}

std::vector<Text> riotInstallRoots(std::string_view json) {
  std::vector<Text> roots;
  for (const std::string& value : jsonStrings(json)) {
    auto path = winpath::parseFull(gbk(value));
    if (!path) continue;
    auto client = std::find_if(path->names.begin(), path->names.end(),
                               [](const Text& n) { return winpath::fold(n) == "leagueclient"; });
    if (client == path->names.end()) continue;
    path->names.erase(client, path->names.end());
    roots.push_back(path->text());
  }
  return roots;
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<char32_t> hex4(std::string_view s, size_t at) {
  if (at + 4 > s.size()) return std::nullopt;
  char32_t v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const int h = hexValue(s[i]);
    if (h < 0) return std::nullopt;
    v = v * 16 + static_cast<char32_t>(h);
  }
  return v;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The escape at `s[at]` (the character after the backslash), appended to
// `out`; the position after it, or none when it is broken.
std::optional<size_t> unescape(std::string_view s, size_t at, std::string& out) {
  if (at >= s.size()) return std::nullopt;
  const char e = s[at];
  const std::string_view plain = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
  if (auto i = plain.find(e); i != std::string_view::npos) {
    out += meant[i];
    return at + 1;
  }
  if (e != 'u') return std::nullopt;
  auto c = hex4(s, at + 1);
  if (!c) return std::nullopt;
  size_t next = at + 5;
  if (*c >= 0xD800 && *c < 0xDC00) {
    auto low = s.substr(next, 2) == "\\u" ? hex4(s, next + 2) : std::nullopt;
    if (!low || *low < 0xDC00 || *low >= 0xE000) return std::nullopt;
    *c = 0x10000 + ((*c - 0xD800) << 10) + (*low - 0xDC00);
    next += 6;
  } else if (*c >= 0xDC00 && *c < 0xE000) {
    return std::nullopt;
  }
  appendUtf8(out, *c);
  return next;
}

std::vector<std::string> jsonStrings(std::string_view json) {
  std::vector<std::string> strings;
  size_t i = 0;
  while ((i = json.find('"', i)) != std::string_view::npos) {
    std::string value;
    bool broken = false;
    ++i;
    while (i < json.size() && json[i] != '"') {
      if (json[i] != '\\') {
        value += json[i++];
        continue;
      }
      auto next = unescape(json, i + 1, value);
      if (!next) {
        broken = true;
        ++i;
        continue;
      }
      i = *next;
    }
    if (i >= json.size()) break;  // unterminated
    ++i;
    if (!broken) strings.push_back(std::move(value));
  }
  return strings;
}

}  // namespace

}  // namespace pimsor::game
