/*
 * Tests how a game install is located on a MemoryMachine, an in-memory machine whose drives, files
 * with update times, folders and registry values each row builds through the helpers below.
 * game::findGame reads the machine's records first: InstallPath in both hives and views, then
 * uninstall entries, then the client installs JSON list. After those it checks a fixed set of
 * usual folders on each fixed drive, and picks the install whose programs were updated most
 * recently. lookAtStartWithin tries a stored folder first and bounds the whole look by a deadline.
 * gameFromPick walks up and down from a folder the user chose, and riotInstallRoots pulls install
 * roots out of the JSON list. Rows check the chosen root, the start of its origin text, the other
 * installs in order, the log notes, and which paths were probed, read from m.fileChecks.
 */
#include "program/game_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "program/memory_machine.h"

using namespace pimsor;

namespace {

// The registry key under which rows set InstallPath, in either hive and either view; the hive and
// view then show up in the origin text, such as "HKLM\...InstallPath (64-bit view)".
const Text kGameKey = "Software\\Tencent\\LOL";
// Each entry under this key is matched by its DisplayName. Its InstallLocation or InstallSource
// then names the folder.
const Text kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// An install as the game's installer and updater leave it: the launcher
// (older TCLS, newer Launcher), written by the last update at `updated`,
// and the package list, whose time says nothing (this program writes it).
void addInstall(MemoryMachine& m, const Text& root, int64_t updated, bool tcls = true,
                bool launcher = false) {
  if (tcls) m.addFile(root + "\\TCLS\\Client.exe", updated);
  if (launcher) m.addFile(root + "\\Launcher\\Client.exe", updated);
  m.addFile(root + "\\Game\\ClientZips.txt", 1);
  m.addFolder(root + "\\Air\\assets\\images\\champions");
}

// Every row names both the hive and the view, so a single helper covers the four places the lookup
// reads InstallPath from.
void setInstallPath(MemoryMachine& m, Hive hive, RegistryView view, const Text& path) {
  m.setRegistryText(hive, view, kGameKey, "InstallPath", path);
}

void addUninstallEntry(MemoryMachine& m, Hive hive, RegistryView view, const Text& id,
                       const Text& name, const Text& location, const Text& source = "") {
  const Text key = kUninstall + "\\" + id;
  m.setRegistryText(hive, view, key, "DisplayName", name);
  // An empty location or source leaves that value unset, so a row can give an entry with only a
  // source, or only a location.
  if (!location.empty()) m.setRegistryText(hive, view, key, "InstallLocation", location);
  if (!source.empty()) m.setRegistryText(hive, view, key, "InstallSource", source);
}

// The JSON list lives at one fixed path on C:, with time 1, so it never makes an install look
// recently used.
void setRiotInstalls(MemoryMachine& m, const std::string& json) {
  m.addFile("C:\\ProgramData\\Riot Games\\RiotClientInstalls.json", 1, json);
}

// One row of the findGame table. The lambda builds the machine, and the remaining fields are what
// the look must report.
struct FindCase {
  const char* what;
  std::function<void(MemoryMachine&)> setUp;
  const char* root;    // UTF-8; nullptr when nothing is found
  const char* origin;  // the start of where it came from
  // Expected roots of the installs found besides the chosen one, compared in order; empty means
  // only one install was found.
  std::vector<const char*> others = {};
  const char* note = nullptr;       // a log line says this; none when nullptr
  const char* untouched = nullptr;  // no file under it is asked about
};

TEST(FindGame, FromWhatTheMachineRecords) {
  const Text game = gbk("D:\\WeGameApps\\英雄联盟");
  const FindCase cases[] = {
      {"nothing recorded", [](MemoryMachine& m) { m.addDrive("C:\\", DriveKind::Fixed); }, nullptr,
       ""},
      {"HKCU InstallPath, TCLS stripped, spelt as the drive spells it",
       [](MemoryMachine& m) {
         // The record is lower case, uses forward slashes and ends in the TCLS launcher folder;
         // the expected root has the launcher stripped and takes the spelling stored on the drive.
         addInstall(m, gbk("D:\\WeGameApps\\英雄联盟"), 5);
         setInstallPath(m, Hive::CurrentUser, RegistryView::Bits32,
                        gbk("d:/wegameapps/英雄联盟/TCLS/"));
       },
       "D:\\WeGameApps\\英雄联盟", "HKCU\\Software\\Tencent\\LOL InstallPath"},
      {"HKLM, 32-bit view",
       [](MemoryMachine& m) {
         addInstall(m, gbk("D:\\WeGameApps\\英雄联盟"), 5);
         // The value is wrapped in double quotes, and the expected root has them removed.
         setInstallPath(m, Hive::LocalMachine, RegistryView::Bits32,
                        gbk("\"D:\\WeGameApps\\英雄联盟\""));
       },
       "D:\\WeGameApps\\英雄联盟", "HKLM\\Software\\Tencent\\LOL InstallPath (32-bit view)"},
      {"HKLM, 64-bit view, an install with the newer launcher only",
       [](MemoryMachine& m) {
         // Only the newer Launcher\Client.exe exists, so a launcher in either folder is enough to
         // count as an install.
         addInstall(m, gbk("D:\\WeGameApps\\英雄联盟"), 5, false, true);
         setInstallPath(m, Hive::LocalMachine, RegistryView::Bits64,
                        gbk("D:\\WeGameApps\\英雄联盟"));
       },
       "D:\\WeGameApps\\英雄联盟", "HKLM\\Software\\Tencent\\LOL InstallPath (64-bit view)"},
      {"a recorded Game folder is read as a pick of it",
       [](MemoryMachine& m) {
         addInstall(m, gbk("D:\\WeGameApps\\英雄联盟"), 5);
         setInstallPath(m, Hive::CurrentUser, RegistryView::Bits32,
                        gbk("D:\\WeGameApps\\英雄联盟\\Game"));
       },
       "D:\\WeGameApps\\英雄联盟", "HKCU\\Software\\Tencent\\LOL InstallPath"},
      {"a recorded Launcher folder, in another spelling",
       [](MemoryMachine& m) {
         addInstall(m, gbk("D:\\WeGameApps\\英雄联盟"), 5, false, true);
         addUninstallEntry(m, Hive::LocalMachine, RegistryView::Bits32, "LOL", gbk("英雄联盟"),
                           gbk("d:/wegameapps/英雄联盟/launcher/"));
       },
       "D:\\WeGameApps\\英雄联盟",
       "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\LOL InstallLocation"},
      {"a recorded launcher Client.exe",
       [](MemoryMachine& m) {
         // A value naming the launcher program itself, in quotes, leads back to the install root
         // two levels up.
         addInstall(m, gbk("D:\\WeGameApps\\英雄联盟"), 5);
         setInstallPath(m, Hive::LocalMachine, RegistryView::Bits64,
                        gbk("\"D:\\WeGameApps\\英雄联盟\\TCLS\\Client.exe\""));
       },
       "D:\\WeGameApps\\英雄联盟", "HKLM\\Software\\Tencent\\LOL InstallPath (64-bit view)"},
      {"a stale InstallPath falls through to the usual folder on another drive",
       [](MemoryMachine& m) {
         // The stale folder keeps only the package list and no launcher, so it is not an install.
         // The look goes on to the usual folders, finds nothing on C: and ends on E:.
         setInstallPath(m, Hive::CurrentUser, RegistryView::Bits32, gbk("C:\\旧\\英雄联盟"));
         m.addFile(gbk("C:\\旧\\英雄联盟\\Game\\ClientZips.txt"), 9);  // no launcher left
         m.addDrive("C:\\", DriveKind::Fixed);
         m.addDrive("E:\\", DriveKind::Fixed);
         addInstall(m, gbk("E:\\英雄联盟"), 5);
       },
       "E:\\英雄联盟", "the usual folders on E:\\"},
      {"a relative InstallPath names no folder",
       [](MemoryMachine& m) {
         // The same relative text names a real folder on the machine, yet the row expects nothing,
         // because a relative record is rejected before any file is checked.
         setInstallPath(m, Hive::CurrentUser, RegistryView::Bits32, gbk("英雄联盟"));
         addInstall(m, gbk("英雄联盟"), 5);
       },
       nullptr, ""},
      {"an uninstall entry by its name; a stale location gives way to the source",
       [](MemoryMachine& m) {
         addInstall(m, gbk("F:\\Games\\LOL"), 5);
         // This entry's DisplayName carries extra characters, so it does not count as the game's
         // entry even though its location holds a real install.
         addUninstallEntry(m, Hive::LocalMachine, RegistryView::Bits32, "Other",
                           gbk("英雄联盟助手"), gbk("F:\\Games\\LOL"));
         // The location here no longer exists, so the InstallSource of the same entry is used, and
         // the origin names InstallSource.
         addUninstallEntry(m, Hive::LocalMachine, RegistryView::Bits64, "LOL", gbk("英雄联盟"),
                           gbk("F:\\gone\\"), gbk("F:\\Games\\LOL\\"));
       },
       "F:\\Games\\LOL",
       "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\LOL InstallSource (64-bit"},
      {"an uninstall entry of the current user",
       [](MemoryMachine& m) {
         addInstall(m, gbk("F:\\Games\\LOL"), 5);
         // The blanks around the display name are trimmed before it is compared.
         addUninstallEntry(m, Hive::CurrentUser, RegistryView::Bits64, "{A}", gbk(" 英雄联盟 "),
                           gbk("F:\\Games\\LOL"));
       },
       "F:\\Games\\LOL", "HKCU\\"},
      {"the Riot client's list: the parent of LeagueClient, .. resolved",
       [](MemoryMachine& m) {
         // The JSON key runs through "riot client/../LeagueClient/". Resolving ".." and taking the
         // parent of LeagueClient gives the install root.
         addInstall(m, gbk("D:\\WeGameApps\\英雄联盟"), 5, false, true);
         setRiotInstalls(
             m, R"({"associated_client":{"d:/wegameapps/英雄联盟/riot client/../LeagueClient/":)"
                R"("d:/wegameapps/英雄联盟/riot client/RiotClientServices.exe"}})");
       },
       "D:\\WeGameApps\\英雄联盟", "C:\\ProgramData\\Riot Games\\RiotClientInstalls.json"},
      {"the usual folders skip network and removable drives",
       [](MemoryMachine& m) {
         // Neither drive is fixed, so no usual folder is searched; the installs on them stay
         // unfound.
         m.addDrive("M:\\", DriveKind::Network);
         m.addDrive("R:\\", DriveKind::Removable);
         addInstall(m, gbk("M:\\英雄联盟"), 5);
         addInstall(m, gbk("R:\\WeGameApps\\英雄联盟"), 5);
       },
       nullptr, ""},
      {"a record on a mapped network drive is passed over, with a log line",
       [](MemoryMachine& m) {
         m.addDrive("M:\\", DriveKind::Network);
         addInstall(m, gbk("M:\\游戏\\英雄联盟"), 5);
         // The record is dropped from the drive kind alone. The untouched "M:" prefix checks that
         // no file under M: is ever probed.
         setInstallPath(m, Hive::CurrentUser, RegistryView::Bits32, gbk("M:\\游戏\\英雄联盟"));
       },
       nullptr,
       "",
       {},
       "game folder: not looked at, on a network drive: M:\\游戏\\英雄联盟, from "
       "HKCU\\Software\\Tencent\\LOL InstallPath",
       "M:"},
      {"a record on a share is passed over; the usual folder serves",
       [](MemoryMachine& m) {
         m.addDrive("C:\\", DriveKind::Fixed);
         addInstall(m, gbk("C:\\英雄联盟"), 5);
         addInstall(m, "\\\\nas\\games\\LOL", 9);
         // A UNC record is treated like a network drive. The untouched "\\" prefix checks that no
         // path on a share is probed, and the C: usual folder wins even though the share's install
         // is newer (9 against 5).
         setInstallPath(m, Hive::CurrentUser, RegistryView::Bits32, "\\\\NAS\\games\\lol\\tcls");
       },
       "C:\\英雄联盟",
       "the usual folders on C:\\",
       {},
       "not looked at, on a network drive: \\\\NAS\\games\\lol\\tcls",
       "\\\\"},
      {"InstallSource on a removable or optical drive is passed over",
       [](MemoryMachine& m) {
         m.addDrive("R:\\", DriveKind::Removable);
         m.addDrive("S:\\", DriveKind::Optical);
         addInstall(m, gbk("F:\\Games\\LOL"), 5);
         addInstall(m, gbk("R:\\英雄联盟"), 9);
         addUninstallEntry(m, Hive::LocalMachine, RegistryView::Bits32, "LOL", gbk("英雄联盟"),
                           gbk("F:\\Games\\LOL"), gbk("R:\\英雄联盟"));
         addUninstallEntry(m, Hive::LocalMachine, RegistryView::Bits64, "LOL", gbk("英雄联盟"), "",
                           "S:\\");
       },
       "F:\\Games\\LOL",
       "HKLM\\",
       {},
       "on a removable drive: R:\\英雄联盟",
       "R:"},
      {"every usual folder of a fixed drive",
       [](MemoryMachine& m) {
         // The deepest of the usual folders, checked here on a drive of its own.
         m.addDrive("G:\\", DriveKind::Fixed);
         addInstall(m, gbk("G:\\Program Files (x86)\\腾讯游戏\\英雄联盟"), 5);
       },
       "G:\\Program Files (x86)\\腾讯游戏\\英雄联盟", "the usual folders on G:\\"},
      {"several: the most recently updated wins, the others are told",
       [](MemoryMachine& m) {
         m.addDrive("C:\\", DriveKind::Fixed);
         m.addDrive("D:\\", DriveKind::Fixed);
         addInstall(m, gbk("C:\\英雄联盟"), 30);
         addInstall(m, gbk("D:\\腾讯游戏\\英雄联盟"), 50);
         addInstall(m, gbk("D:\\WeGameApps\\英雄联盟"), 40);
         // Times 30, 50 and 40, and the update at 50 wins even though C: is the recorded one. The
         // others are listed C: first, then the folder on D:, which is the order of the look, not
         // newest first.
         setInstallPath(m, Hive::CurrentUser, RegistryView::Bits32, gbk("C:\\英雄联盟"));
       },
       "D:\\腾讯游戏\\英雄联盟",
       "the usual folders on D:\\",
       {"C:\\英雄联盟", "D:\\WeGameApps\\英雄联盟"}},
      {"several: the list this program writes is no sign of use",
       [](MemoryMachine& m) {
         m.addDrive("C:\\", DriveKind::Fixed);
         addInstall(m, gbk("C:\\英雄联盟"), 60);
         addInstall(m, gbk("C:\\WeGameApps\\英雄联盟"), 50);
         // The package list at 90 is the newest file, yet the launchers decide, 60 against 50.
         m.addFile(gbk("C:\\WeGameApps\\英雄联盟\\Game\\ClientZips.txt"), 90);
       },
       "C:\\英雄联盟",
       "the usual folders on C:\\",
       {"C:\\WeGameApps\\英雄联盟"}},
      {"several: any of the game's programs, the newest of them",
       [](MemoryMachine& m) {
         m.addDrive("C:\\", DriveKind::Fixed);
         addInstall(m, gbk("C:\\英雄联盟"), 20);
         m.addFile(gbk("C:\\英雄联盟\\Game\\League of Legends.exe"), 70);
         addInstall(m, gbk("C:\\WeGameApps\\英雄联盟"), 30, false, true);
         // Any of the game's programs counts. Here 70 from the game program beats 60 from
         // LeagueClient.exe, although the other install's launcher (30) is newer than this one's
         // (20).
         m.addFile(gbk("C:\\WeGameApps\\英雄联盟\\LeagueClient\\LeagueClient.exe"), 60);
       },
       "C:\\英雄联盟",
       "the usual folders on C:\\",
       {"C:\\WeGameApps\\英雄联盟"}},
      {"one install under two spellings counts once",
       [](MemoryMachine& m) {
         m.addDrive("C:\\", DriveKind::Fixed);
         addInstall(m, gbk("C:\\英雄联盟"), 30);
         // "c:\英雄联盟\." is the same folder as the usual C: folder. The install is reported once,
         // with the HKLM record as its origin because records are read first.
         setInstallPath(m, Hive::LocalMachine, RegistryView::Bits32, gbk("c:\\英雄联盟\\."));
       },
       "C:\\英雄联盟",
       "HKLM\\",
       {}},
  };
  (void)game;
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh machine for each row, so one row's files, records and probes never reach another.
    MemoryMachine m;
    c.setUp(m);
    const auto look = game::findGame(m);
    const auto& found = look.found;
    std::string notes;
    for (const Text& note : look.notes) notes += utf8(note) + "\n";
    // A row without a note asks for no log lines at all, so any unexpected note fails it.
    if (c.note)
      EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    else
      EXPECT_EQ(notes, "");
    if (c.untouched) {
      // rfind with position 0 asks whether the path starts with the prefix; each probed path must
      // not.
      for (const Text& path : m.fileChecks) EXPECT_NE(path.rfind(c.untouched, 0), 0u) << path;
    }
    if (!c.root) {
      EXPECT_FALSE(found) << found->chosen.root;
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->chosen.root, gbk(c.root));
    // Rows give only the start of the origin, so registry view suffixes and the like need not be
    // spelled out in full.
    EXPECT_EQ(found->chosen.origin.rfind(gbk(c.origin), 0), 0u) << found->chosen.origin;
    std::vector<Text> others;
    for (const auto& o : found->others) others.push_back(o.root);
    std::vector<Text> want;
    for (const char* o : c.others) want.push_back(gbk(o));
    EXPECT_EQ(others, want);
  }
}

// The records first, in the order they are trusted, each folder once; the
// look costs at most five folders, two launchers each, per fixed drive.
TEST(FindGame, OrderOfTrustAndTheBoundOfTheLook) {
  MemoryMachine m;
  setInstallPath(m, Hive::LocalMachine, RegistryView::Bits64, "H:\\b");
  setInstallPath(m, Hive::LocalMachine, RegistryView::Bits32, "H:\\a");
  // Set last but listed first: the expected order is HKCU, HKLM 32-bit, HKLM 64-bit, uninstall
  // entries, the JSON list, then the five usual folders per fixed drive in drive order.
  setInstallPath(m, Hive::CurrentUser, RegistryView::Bits32, "H:\\a\\TCLS");
  addUninstallEntry(m, Hive::CurrentUser, RegistryView::Bits32, "x", gbk("英雄联盟"), "H:\\c");
  // The JSON string runs through a LeagueClient folder, so its parent, H:\d, becomes the fifth
  // candidate.
  setRiotInstalls(m, R"({"a": "H:/d/LeagueClient/x.exe"})");
  m.addDrive("C:\\", DriveKind::Fixed);
  // The optical D: drive contributes no usual folders, so the list goes straight from C: to E:.
  m.addDrive("D:\\", DriveKind::Optical);
  m.addDrive("E:\\", DriveKind::Fixed);
  std::vector<Text> folders;
  for (const auto& c : game::recordedCandidates(m)) folders.push_back(c.folder);
  const std::vector<Text> want = {"H:\\a\\TCLS",
                                  "H:\\a",
                                  "H:\\b",
                                  "H:\\c",
                                  "H:\\d",
                                  gbk("C:\\WeGameApps\\英雄联盟"),
                                  gbk("C:\\英雄联盟"),
                                  gbk("C:\\腾讯游戏\\英雄联盟"),
                                  gbk("C:\\Program Files\\腾讯游戏\\英雄联盟"),
                                  gbk("C:\\Program Files (x86)\\腾讯游戏\\英雄联盟"),
                                  gbk("E:\\WeGameApps\\英雄联盟"),
                                  gbk("E:\\英雄联盟"),
                                  gbk("E:\\腾讯游戏\\英雄联盟"),
                                  gbk("E:\\Program Files\\腾讯游戏\\英雄联盟"),
                                  gbk("E:\\Program Files (x86)\\腾讯游戏\\英雄联盟")};
  EXPECT_EQ(folders, want);

  // Clearing the probes first means the counts below cover findGame alone.
  m.fileChecks.clear();
  EXPECT_FALSE(game::findGame(m).found);
  // Five usual folders on C:, two launchers each, give the 10 probes.
  size_t onDriveC = 0;
  for (const Text& path : m.fileChecks) onDriveC += path.rfind("C:\\", 0) == 0;
  EXPECT_EQ(onDriveC, 10u);
  // The TCLS record is read as a pick: itself, H:\a and H:\ above it.
  EXPECT_EQ(m.fileChecks.size(), 3u * 2 + 4 * 2 + 2 * 10);
}

// One row of the start-up look. stored is the folder kept from an earlier run, and the empty text
// means none was kept.
struct StartCase {
  const char* what;
  std::function<void(MemoryMachine&)> setUp;
  const char* stored;  // UTF-8
  game::StartLook::Outcome outcome;
  const char* root = nullptr;  // the game found, with `found`
  // True when the stored folder's drive or share gave no answer at all. That is kept apart from a
  // folder that answers but has lost the game.
  bool storedOutOfReach = false;
  const char* note = nullptr;  // a log line says this; none when nullptr
  bool held = false;           // the machine does not answer before the deadline
};

// The records' game is D:\WeGameApps\英雄联盟 on every machine of the table.
TEST(LookAtStart, TheStoredFolderFirstThenTheRecordsWithinTheDeadline) {
  using Outcome = game::StartLook::Outcome;
  const Text recorded = gbk("D:\\WeGameApps\\英雄联盟");
  const StartCase cases[] = {
      {"the stored folder holds the game",
       [](MemoryMachine& m) { addInstall(m, gbk("E:\\英雄联盟"), 1); }, "E:\\英雄联盟",
       Outcome::stored},
      {"a stored folder on a network drive is looked at all the same",
       [](MemoryMachine& m) {
         m.addDrive("M:\\", DriveKind::Network);
         // Unlike a record, a stored folder on a network drive is still checked.
         addInstall(m, gbk("M:\\英雄联盟"), 1);
       },
       "M:\\英雄联盟", Outcome::stored},
      {"nothing stored", [](MemoryMachine&) {}, "", Outcome::found, "D:\\WeGameApps\\英雄联盟"},
      {"the stored folder's drive answers and the game has gone from it",
       [](MemoryMachine& m) { m.addFolder(gbk("E:\\英雄联盟")); }, "E:\\英雄联盟", Outcome::found,
       "D:\\WeGameApps\\英雄联盟", false,
       "game folder: the stored folder E:\\英雄联盟 no longer holds the game"},
      {"the stored folder's drive is gone: it is out of reach, not gone", [](MemoryMachine&) {},
       "Q:\\英雄联盟", Outcome::found, "D:\\WeGameApps\\英雄联盟", true,
       "game folder: the stored folder Q:\\英雄联盟 cannot be reached now"},
      {"the stored folder's share does not answer", [](MemoryMachine&) {},
       "\\\\nas\\games\\英雄联盟", Outcome::found, "D:\\WeGameApps\\英雄联盟", true,
       "cannot be reached now"},
      {"out of reach and no record either", [](MemoryMachine& m) { m = MemoryMachine(); },
       "Q:\\英雄联盟", Outcome::nothing, nullptr, true, "cannot be reached now"},
      {"a look past its deadline: as if nothing was found", [](MemoryMachine&) {}, "",
       Outcome::late, nullptr, false, "game folder: the look took longer than", true},
      {"a stored folder past the deadline",
       [](MemoryMachine& m) { addInstall(m, gbk("E:\\英雄联盟"), 1); }, "E:\\英雄联盟",
       Outcome::late, nullptr, false, "start-up goes on as if nothing was found", true},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryMachine m;
    // Every row starts from the same recorded install on a fixed D:, so falling back to the
    // records finds that folder. The row's setUp can add to this machine or wipe it.
    m.addDrive("D:\\", DriveKind::Fixed);
    addInstall(m, recorded, 1);
    setInstallPath(m, Hive::CurrentUser, RegistryView::Bits32, recorded);
    c.setUp(m);
    std::shared_ptr<MemoryMachine::Gate> gate;
    // While held, the machine answers nothing until the gate opens, which forces the deadline to
    // pass.
    if (c.held) gate = m.hold();
    // The held look cannot end before the gate opens, whatever the limit;
    // the others end long before theirs.
    const auto limit = c.held ? std::chrono::milliseconds(20) : std::chrono::milliseconds(60000);
    // The look is handed m.share() rather than m itself, together with the stored folder in GBK,
    // and limit bounds how long this call waits.
    const auto look = game::lookAtStartWithin(m.share(), gbk(c.stored), limit);
    // The late look goes on with a machine of its own and is not waited for.
    if (gate) gate->open();

    // A late outcome is expected to carry no found game, even when the stored folder holds one.
    EXPECT_EQ(look.outcome, c.outcome);
    if (c.root) {
      ASSERT_TRUE(look.found);
      EXPECT_EQ(look.found->chosen.root, gbk(c.root));
    } else {
      EXPECT_FALSE(look.found);
    }
    EXPECT_EQ(look.storedOutOfReach, c.storedOutOfReach);
    std::string notes;
    for (const Text& note : look.notes) notes += utf8(note) + "\n";
    if (c.note)
      EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    else
      EXPECT_EQ(notes, "");
  }
}

struct PickCase {
  const char* what;
  const char* pick;
  const char* root;  // nullptr: no game
  std::vector<const char*> others = {};
};

// gameFromPick accepts a folder near an install: down to four levels below the root, and up from
// the folders above it, as the rows show. A drive root with several installs in reach picks the
// most recently updated one, 20 against 10.
TEST(GameFromPick, NearMissesWalkUpAndDown) {
  MemoryMachine m;
  m.addDrive("D:\\", DriveKind::Fixed);
  addInstall(m, gbk("D:\\WeGameApps\\英雄联盟"), 20);
  // Folders with no launcher of their own, so a pick of either has to walk up to the root.
  m.addFolder(gbk("D:\\WeGameApps\\英雄联盟\\LeagueClient"));
  m.addFolder(gbk("D:\\WeGameApps\\英雄联盟\\Launcher"));
  m.addFolder(gbk("D:\\WeGameApps\\英雄联盟\\Air\\assets\\images\\champions\\deeper"));
  // A GBK character whose second byte is a backslash.
  addInstall(m, gbk("D:\\游戏誠\\英雄联盟"), 10, false, true);
  addInstall(m, gbk("D:\\Games\\Old\\英雄联盟"), 0);  // two levels below D:\Games
  // A real folder with no install anywhere near it.
  m.addFolder("D:\\Music\\Albums\\2019");
  m.addDrive("E:\\", DriveKind::Fixed);
  // The install sits four folders below E:, which is out of reach for a pick of E:\.
  addInstall(m, gbk("E:\\Deep\\Down\\Below\\英雄联盟"), 5);
  m.addDrive("N:\\", DriveKind::Network);
  addInstall(m, gbk("N:\\英雄联盟"), 5);

  const PickCase cases[] = {
      {"the root itself", "D:\\WeGameApps\\英雄联盟", "D:\\WeGameApps\\英雄联盟"},
      {"Game", "D:\\WeGameApps\\英雄联盟\\Game", "D:\\WeGameApps\\英雄联盟"},
      {"TCLS, in another spelling", "d:\\wegameapps\\英雄联盟\\tcls", "D:\\WeGameApps\\英雄联盟"},
      {"Launcher", "D:\\WeGameApps\\英雄联盟\\Launcher", "D:\\WeGameApps\\英雄联盟"},
      {"LeagueClient", "D:\\WeGameApps\\英雄联盟\\LeagueClient", "D:\\WeGameApps\\英雄联盟"},
      {"four levels down in Air", "D:\\WeGameApps\\英雄联盟\\Air\\assets\\images\\champions",
       "D:\\WeGameApps\\英雄联盟"},
      {"five levels down is too far",
       "D:\\WeGameApps\\英雄联盟\\Air\\assets\\images\\champions\\deeper", nullptr},
      {"a name whose last byte is a backslash", "D:\\游戏誠\\英雄联盟\\Launcher",
       "D:\\游戏誠\\英雄联盟"},
      {"the folder above", "D:\\WeGameApps", "D:\\WeGameApps\\英雄联盟"},
      {"two levels above", "D:\\Games", "D:\\Games\\Old\\英雄联盟"},
      {"a drive with several: the newest",
       "D:\\",
       "D:\\WeGameApps\\英雄联盟",
       {"D:\\游戏誠\\英雄联盟"}},
      {"three levels above is too far", "E:\\", nullptr},
      {"a pick on a network drive is looked at", "N:\\英雄联盟\\Game", "N:\\英雄联盟"},
      {"no game near", "D:\\Music\\Albums", nullptr},
      {"a cancel", "", nullptr},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty pick stands for a cancelled dialog and must find nothing.
    auto found = game::gameFromPick(m, gbk(c.pick));
    if (!c.root) {
      EXPECT_FALSE(found) << found->chosen.root;
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->chosen.root, gbk(c.root));
    std::vector<Text> others;
    for (const auto& o : found->others) others.push_back(o.root);
    std::vector<Text> want;
    for (const char* o : c.others) want.push_back(gbk(o));
    EXPECT_EQ(others, want);
  }
}

TEST(RiotInstallRoots, PathsThroughLeagueClient) {
  const struct {
    const char* json;
    std::vector<const char*> roots;
  } cases[] = {
      {R"({"associated_client":{"d:/wegameapps/英雄联盟/riot client/../LeagueClient/":"x"}})",
       {"d:\\wegameapps\\英雄联盟"}},
      {R"({"a":"D:\\Games\\LOL\\LeagueClient\\LeagueClient.exe"})", {"D:\\Games\\LOL"}},
      {R"({"a":"D:\/Games\/\u82f1\u96c4\u8054\u76df\/leagueclient"})", {"D:\\Games\\英雄联盟"}},
      {R"({"rc_live":"C:/Riot Games/Riot Client/RiotClientServices.exe"})", {}},
      {R"({"a":"LeagueClient/x", "b":"C:/LeagueClients/x", "c":"C:/x/LeagueClient.exe"})", {}},
      {R"({"a":"C:/x/\q/LeagueClient", "b":"E:/ok/LeagueClient"})", {"E:\\ok"}},
      {R"({"a":"C:/x/LeagueClient)", {}},  // unterminated
      {R"({"a":"C:/x/\ud800/LeagueClient"})", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::vector<Text> want;
    for (const char* r : c.roots) want.push_back(gbk(r));
    // Roots are compared in the order the strings appear, after converting the expected UTF-8 to
    // GBK.
    EXPECT_EQ(game::riotInstallRoots(c.json), want);
  }
}

}  // namespace
