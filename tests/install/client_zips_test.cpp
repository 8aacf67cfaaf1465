// The client's package list: which lines are the program's, that every
// other line stays as found, and the store's rule of reading in full or
// writing nothing; then restore and the taking over of an older skin folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "base/failures.h"
#include "base/files.h"
#include "install/client_zips.h"
#include "install/record.h"
#include "install/restore.h"
#include "support/faulty_disk.h"
#include "support/temp_dir.h"

using namespace pimsor;

namespace {

const SkinChoice ahri3{"Ahri", 3}, ahri5{"Ahri", 5}, garen2{"Garen", 2};

SkinList add(const SkinChoice& skin, SkinList skins) {
  return withSkin(std::move(skins), skin);
}

TEST(ClientZips, TheBuiltInFormsKeepTheirBytes) {
  const Bytes defaults = defaultClientZips();
  EXPECT_EQ(defaults.size(), 643u);
  EXPECT_EQ(defaults.substr(0, 12), "Aatrox.zip\r\n");
  EXPECT_EQ(defaults.substr(defaults.size() - 11), "\r\nYasuo.zip");
  const ClientZipsLines none = splitClientZips("", {}, {});
  EXPECT_EQ(clientZipsBytes(none, {ahri3}, "C:\\Skin"), defaults + "\r\nC:\\Skin\\Ahri3.zip");
  EXPECT_EQ(clientZipsBytes(none, {ahri3, garen2}, "C:\\Skin"),
            defaults + "\r\nC:\\Skin\\Ahri3.zip\r\nC:\\Skin\\Garen2.zip");
}

// A line is the program's when it resolves, as Windows resolves it, to a
// package the record holds; any other line is somebody else's.
TEST(ClientZips, ALineIsTheProgramsWhenItResolvesToARecordedPackage) {
  const std::vector<Text> owned{"Ahri3.zip", "Garen2.zip"};
  const Text client = "C:\\LOL", otherDrive = "D:\\Games\\LOL", trailSlash = "C:\\LOL\\";
  struct Case {
    Text client;
    const char* line;
    const char* package;  // "": not the program's
  } cases[] = {
      {client, "C:\\Skin\\Ahri3.zip", "Ahri3.zip"},
      {client, "C:\\Skin\\Ahri3.zip \t\x01", "Ahri3.zip"},
      {client, " c:/skin/GAREN2.ZIP", "Garen2.zip"},
      {client, "C:\\Skin/Ahri3.zip", "Ahri3.zip"},
      {client, "C:\\Skin\\.\\Ahri3.zip", "Ahri3.zip"},
      {client, "C:\\Skin\\\\Ahri3.zip", "Ahri3.zip"},
      {client, "C:\\Other\\..\\Skin\\Ahri3.zip", "Ahri3.zip"},
      {client, "..\\..\\Skin\\Garen2.zip", "Garen2.zip"},
      {client, "..\\..\\..\\..\\Skin\\Garen2.zip", "Garen2.zip"},
      {client, "\\Skin\\Garen2.zip", "Garen2.zip"},
      {client, "C:..\\..\\Skin\\Garen2.zip", "Garen2.zip"},
      // Windows drops trailing dots and blanks of a part, and takes "\\.\"
      // and "\\?\" off.
      {client, "C:\\Skin.\\Ahri3.zip", "Ahri3.zip"},
      {client, "C:\\Skin \\Ahri3.zip", "Ahri3.zip"},
      {client, "C:\\Skin\\Ahri3.zip.", "Ahri3.zip"},
      {client, "C:\\Skin\\Ahri3.zip. .", "Ahri3.zip"},
      {client, "\\\\.\\C:\\Skin\\Ahri3.zip", "Ahri3.zip"},
      {client, "//./c:/skin/./ahri3.zip", "Ahri3.zip"},
      {client, "\\\\?\\C:\\Skin\\Ahri3.zip", "Ahri3.zip"},
      {client, "\\\\?\\c:\\SKIN\\AHRI3.ZIP", "Ahri3.zip"},
      // Under "\\?\" nothing is resolved: these are other files.
      {client, "\\\\?\\C:\\Skin\\.\\Ahri3.zip", ""},
      {client, "\\\\?\\C:\\Skin.\\Ahri3.zip", ""},
      {client, "\\\\?\\C:/Skin/Ahri3.zip", ""},
      // The player's own packages, and other places.
      {client, "C:\\Skin\\MyMod.zip", ""},
      {client, "C:\\Skin\\custom\\mine.zip", ""},
      {client, "C:\\Skin\\old\\Ahri3.zip", ""},
      {client, "C:\\Skin\\Ahri3.zip.bak", ""},
      {client, "C:\\Skin\\..\\Ahri3.zip", ""},
      {client, "..\\Skin\\Garen2.zip", ""},
      {client, "Skin\\Garen2.zip", ""},
      {client, "C:\\SkinOld\\Ahri3.zip", ""},
      {client, "D:\\Skin\\Ahri3.zip", ""},
      {client, "\\\\server\\Skin\\Ahri3.zip", ""},
      {client, "Datas.zip", ""},
      {client, "", ""},
      {client, "C:\\Skin\\Ahri\x01" "3.zip", ""},
      {otherDrive, "..\\..\\..\\Skin\\Garen2.zip", ""},
      {otherDrive, "C:Skin\\Garen2.zip", "Garen2.zip"},
      {trailSlash, "..\\..\\Skin\\Ahri3.zip", "Ahri3.zip"},
      {trailSlash, "C:\\\x95\x5C..\\Skin\\Ahri3.zip", ""},
  };
  for (const Case& c : cases) {
    const ClientZipsFile file{c.client + "\\Game\\ClientZips.txt", "C:\\Skin"};
    EXPECT_EQ(programPackage(c.line, file, owned), c.package) << c.client << " | " << c.line;
  }
  // A double-byte character whose second byte is a capital letter's is not
  // the one whose second byte is the small letter.
  const ClientZipsFile wide{"C:\\LOL\\Game\\ClientZips.txt", "D:\\\xB0\x41"};
  EXPECT_EQ(programPackage("d:\\\xB0\x41\\ahri3.zip", wide, owned), "Ahri3.zip");
  EXPECT_EQ(programPackage("D:\\\xB0\x61\\Ahri3.zip", wide, owned), "");
}

// Lines the program does not own keep their bytes, place and line breaks;
// its own go to the end in the first line's break, and the list ends with
// a break exactly when it did. Taking the skins off again gives back the
// very bytes the list had.
TEST(ClientZips, EveryOtherLineStaysAsFound) {
  const ClientZipsFile file{"C:\\LOL\\Game\\ClientZips.txt", "C:\\Skin"};
  const std::vector<Text> owned{"Ahri3.zip", "Garen2.zip"};
  struct Case {
    const char* name;
    Bytes list;
    Bytes withAhri3;
  } cases[] = {
      {"LF, a blank line, a dotted name, a final LF and the player's own line",
       "Azir.zip\n\nKaisa.zip.\n\\\\?\\C:\\Skin\\Mine.zip\n",
       "Azir.zip\n\nKaisa.zip.\n\\\\?\\C:\\Skin\\Mine.zip\nC:\\Skin\\Ahri3.zip\n"},
      {"mixed breaks, none at the end", "Azir.zip\r\nreadme\nDatas.zip\rYasuo.zip",
       "Azir.zip\r\nreadme\nDatas.zip\rYasuo.zip\r\nC:\\Skin\\Ahri3.zip"},
      {"lines that name no package", "Azir.zip\r\nnot a package\r\n  \r\nDatas",
       "Azir.zip\r\nnot a package\r\n  \r\nDatas\r\nC:\\Skin\\Ahri3.zip"},
      {"only lines that are not the client's", "C:\\Skin\\MyMod.zip",
       "C:\\Skin\\MyMod.zip\r\nC:\\Skin\\Ahri3.zip"},
      {"one line and a break", "Azir.zip\n", "Azir.zip\nC:\\Skin\\Ahri3.zip\n"},
  };
  for (const Case& c : cases) {
    const ClientZipsLines lines = splitClientZips(c.list, file, owned);
    EXPECT_EQ(lines.skins, SkinList{}) << c.name;
    const Bytes applied = clientZipsBytes(lines, {ahri3}, file.skinFolder);
    EXPECT_EQ(applied, c.withAhri3) << c.name;
    const ClientZipsLines again = splitClientZips(applied, file, owned);
    EXPECT_EQ(again.skins, SkinList{ahri3}) << c.name;
    EXPECT_EQ(clientZipsBytes(again, {}, file.skinFolder), c.list) << c.name;
  }
  // With nothing of the client's the list takes its default form; a later
  // line of a champion wins, in its own place.
  const Bytes defaults = defaultClientZips();
  for (const Bytes& empty : {Bytes(), Bytes("\r\n \r\n\t"), Bytes("C:\\Skin\\Ahri3.zip\r\n")})
    EXPECT_EQ(clientZipsBytes(splitClientZips(empty, file, owned), {}, "C:\\Skin"), defaults);
  const std::vector<Text> both{"Ahri3.zip", "Ahri5.zip", "Garen2.zip"};
  EXPECT_EQ(splitClientZips("C:\\Skin\\Ahri5.zip\nC:\\Skin\\Garen2.zip\nC:\\Skin\\Ahri3.zip", file,
                            both)
                .skins,
            (SkinList{garen2, ahri3}));
}

// A client folder, the skin folder and the record, all in a folder of the
// test's own; the log goes there too.
struct Machine {
  test::TempDir tmp;
  test::FaultyDisk disk;
  Paths paths;
  Machine() {
    paths.skinFolder = tmp.text("Skin");
    failures::useFile(tmp.path() / "logs" / "pimsor.log");
  }
  ~Machine() { failures::useFile({}); }
  ClientZipsFile client(const Text& folder) {
    return {tmp.text(folder + "\\Game\\ClientZips.txt"), paths.skinFolder};
  }
  // Packages the program downloaded.
  void download(const std::vector<Text>& names) {
    Record record = loadRecord(disk, paths.skinFolder).value();
    for (const Text& name : names) {
      tmp.writeFile("Skin\\" + name, "PK " + name);
      record.addPackage({name, 3, "00"});
    }
    ASSERT_TRUE(saveRecord(disk, paths.skinFolder, record));
  }
  Bytes bytes(const Text& path) { return files::readAll(path); }
  std::vector<std::filesystem::path> backups() {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(tmp.path() / "logs" / "backup", ec))
      found.push_back(entry.path());
    return found;
  }
};

// A list is read in full or not written: a missing or empty list gets the
// default form, one that cannot be read or keeps changing is left alone,
// and a change made between the read and the replace is kept.
TEST(ClientZipsStore, ReadInFullOrWriteNothing) {
  const Bytes defaults = defaultClientZips();
  const Bytes withKaisa = defaults + "\r\nKaisa.zip";
  const Bytes utf16("\xFF\xFE" "A\0z\0", 6), withNul("Azir.zip\r\nDa\0tas.zip", 20);
  struct Case {
    const char* name;
    std::optional<Bytes> present;  // none: no file
    bool unreadable;
    int changes;  // times the patcher rewrites it after the first read
    ListWrite outcome;
    Bytes after;  // written: what precedes the skin line
  } cases[] = {
      {"missing", std::nullopt, false, 0, ListWrite::written, defaults},
      {"empty", "", false, 0, ListWrite::written, defaults},
      {"blanks only", " \r\n\r\n", false, 0, ListWrite::written, defaults},
      {"unreadable", withKaisa, true, 0, ListWrite::unreadable, withKaisa},
      {"changed once", withKaisa, false, 1, ListWrite::written, withKaisa + " v1"},
      {"changed twice", withKaisa, false, 2, ListWrite::changing, withKaisa + " v2"},
      {"UTF-16", utf16, false, 0, ListWrite::unrecognised, utf16},
      {"NUL bytes", withNul, false, 0, ListWrite::unrecognised, withNul},
  };
  for (const Case& c : cases) {
    Machine m;
    m.download({"Ahri3.zip"});
    const ClientZipsFile list = m.client(gbk("游戏\\英雄联盟"));
    std::filesystem::create_directories(files::toNative(list.path).parent_path());
    if (c.present) files::writeAll(list.path, *c.present);
    if (c.unreadable) m.disk.unreadable.insert(list.path);
    m.disk.beforeRead = [&](const Text& path, int n) {
      if (path == list.path && n >= 2 && n <= 1 + c.changes)
        files::writeAll(path, withKaisa + " v" + std::to_string(n - 1));
    };
    SkinList named;
    EXPECT_EQ(writeClientZips(m.disk, list, [](SkinList s) { return add(ahri3, s); }, &named),
              c.outcome)
        << c.name;
    if (c.outcome == ListWrite::written) {
      EXPECT_EQ(m.bytes(list.path), c.after + "\r\n" + m.paths.skinFolder + "\\Ahri3.zip")
          << c.name;
      EXPECT_EQ(named, SkinList{ahri3}) << c.name;
    } else {
      EXPECT_EQ(m.bytes(list.path), c.after) << c.name;
    }
  }
}

TEST(ClientZipsStore, AListThatCannotBeReplacedSaysSo) {
  Machine m;
  const ClientZipsFile list = m.client("no-client");
  EXPECT_EQ(writeClientZips(m.disk, list, [](SkinList s) { return s; }), ListWrite::notWritable);
  m.tmp.writeFile("client\\Game\\ClientZips.txt", "Azir.zip");
  m.disk.unwritable.insert(m.client("client").path);
  EXPECT_EQ(writeClientZips(m.disk, m.client("client"), [](SkinList) { return SkinList{}; }),
            ListWrite::written);  // nothing to change
  EXPECT_EQ(writeClientZips(m.disk, m.client("client"), [](SkinList s) { return add(ahri3, s); }),
            ListWrite::notWritable);
  EXPECT_EQ(m.bytes(m.client("client").path), "Azir.zip");
}

// The first change of a client's list is preceded by a copy of it as it
// was; later changes make none, and the newest ten copies are kept.
TEST(ClientZipsStore, AListIsBackedUpBeforeItsFirstChange) {
  Machine m;
  m.download({"Ahri3.zip", "Garen2.zip"});
  const ClientZipsFile list = m.client(gbk("英雄联盟"));
  m.tmp.writeFile(gbk("英雄联盟\\Game\\ClientZips.txt"), "Azir.zip\nKaisa.zip\n");
  ASSERT_EQ(writeClientZips(m.disk, list, [](SkinList s) { return add(ahri3, s); }),
            ListWrite::written);
  ASSERT_EQ(m.backups().size(), 1u);
  EXPECT_EQ(files::readAll(files::fromNative(m.backups()[0])), "Azir.zip\nKaisa.zip\n");
  EXPECT_NE(m.backups()[0].filename().string().find(utf8(gbk("英雄联盟"))), std::string::npos);
  ASSERT_EQ(writeClientZips(m.disk, list, [](SkinList s) { return add(garen2, s); }),
            ListWrite::written);
  EXPECT_EQ(m.backups().size(), 1u);
  EXPECT_EQ(m.bytes(list.path), "Azir.zip\nKaisa.zip\n" + m.paths.skinFolder + "\\Ahri3.zip\n" +
                                    m.paths.skinFolder + "\\Garen2.zip\n");
  for (int i = 0; i < 12; ++i) {
    const ClientZipsFile other = m.client("c" + std::to_string(i));
    m.tmp.writeFile("c" + std::to_string(i) + "\\Game\\ClientZips.txt", "Azir.zip");
    ASSERT_EQ(writeClientZips(m.disk, other, [](SkinList s) { return add(ahri3, s); }),
              ListWrite::written);
  }
  EXPECT_EQ(m.backups().size(), 10u);
}

// 删除所有文件 takes the program's lines out of every list it wrote, then
// deletes what it downloaded, and nothing the player put there.
TEST(Restore, EveryRecordedListFirstThenTheProgramsFilesOnly) {
  Machine m;
  m.download({"Ahri3.zip", "Garen2.zip"});
  const ClientZipsFile first = m.client("first"), second = m.client("second");
  m.tmp.writeFile("first\\Game\\ClientZips.txt", "Azir.zip\n");
  m.tmp.writeFile("second\\Game\\ClientZips.txt", "Datas.zip\r\nC:\\Skin\\MyMod.zip");
  ASSERT_EQ(writeClientZips(m.disk, first, [](SkinList s) { return add(ahri3, s); }),
            ListWrite::written);
  ASSERT_EQ(writeClientZips(m.disk, second, [](SkinList s) { return add(garen2, s); }),
            ListWrite::written);
  m.tmp.writeFile("Skin\\Ahri3.zip.part", "partial");
  m.tmp.writeFile("Skin\\ini.ini", "[x]");

  RestoreResult result = restoreDefaults(m.disk, m.paths, second.path);
  EXPECT_EQ(result.current, ListWrite::written);
  EXPECT_EQ(m.bytes(first.path), "Azir.zip\n");
  EXPECT_EQ(m.bytes(second.path), "Datas.zip\r\nC:\\Skin\\MyMod.zip");
  EXPECT_FALSE(files::exists(m.paths.skinFolder));
  EXPECT_EQ(restoreMessage(result, m.paths), gbk("英雄联盟变成了新的一样"));

  // The player's own files stay, and the message says how many.
  m.download({"Ahri3.zip"});
  m.tmp.writeFile("Skin\\MyMod.zip", "mine");
  m.tmp.writeFile("Skin\\custom\\mine.zip", "mine");
  m.tmp.writeFile("Skin\\notes.txt", "mine");
  ASSERT_EQ(writeClientZips(m.disk, first, [](SkinList s) { return add(ahri3, s); }),
            ListWrite::written);
  result = restoreDefaults(m.disk, m.paths, first.path);
  EXPECT_EQ(m.bytes(first.path), "Azir.zip\n");
  EXPECT_FALSE(files::exists(m.paths.skinFolder + "\\Ahri3.zip"));
  EXPECT_FALSE(files::exists(recordFile(m.paths.skinFolder)));
  EXPECT_TRUE(files::exists(m.paths.skinFolder + "\\custom\\mine.zip"));
  EXPECT_EQ(result.othersLeft, 3);
  EXPECT_EQ(restoreMessage(result, m.paths),
            gbk("已恢复默认。") + m.paths.skinFolder +
                gbk(" 中有 3 个不是本程序下载的文件，已保留。"));
}

// A list that cannot be written keeps what it names: its client's packages
// where it is another client, everything where it is the one in use.
TEST(Restore, AListThatCannotBeWrittenKeepsWhatItNames) {
  Machine m;
  m.download({"Ahri3.zip", "Garen2.zip"});
  const ClientZipsFile away = m.client("away"), here = m.client("here");
  m.tmp.writeFile("away\\Game\\ClientZips.txt", "Azir.zip");
  m.tmp.writeFile("here\\Game\\ClientZips.txt", "Azir.zip");
  ASSERT_EQ(writeClientZips(m.disk, away, [](SkinList s) { return add(ahri3, s); }),
            ListWrite::written);
  ASSERT_EQ(writeClientZips(m.disk, here, [](SkinList s) { return add(garen2, s); }),
            ListWrite::written);
  const Bytes hereApplied = m.bytes(here.path), awayApplied = m.bytes(away.path);

  m.disk.unreadable.insert(here.path);
  RestoreResult result = restoreDefaults(m.disk, m.paths, here.path);
  EXPECT_EQ(result.current, ListWrite::unreadable);
  EXPECT_EQ(m.bytes(away.path), awayApplied);
  EXPECT_TRUE(files::exists(m.paths.skinFolder + "\\Garen2.zip"));
  EXPECT_TRUE(files::exists(m.paths.skinFolder + "\\Ahri3.zip"));

  m.disk.unreadable.clear();
  m.disk.unwritable.insert(away.path);
  result = restoreDefaults(m.disk, m.paths, here.path);
  EXPECT_EQ(result.current, ListWrite::written);
  EXPECT_EQ(m.bytes(here.path), "Azir.zip");
  EXPECT_EQ(m.bytes(away.path), awayApplied);
  EXPECT_FALSE(files::exists(m.paths.skinFolder + "\\Garen2.zip"));
  EXPECT_TRUE(files::exists(m.paths.skinFolder + "\\Ahri3.zip"));
  EXPECT_EQ(result.clientsLeft, std::vector<Text>{m.tmp.text("away")});
  EXPECT_NE(restoreMessage(result, m.paths).find(m.tmp.text("away")), Text::npos);

  // Once it can be written, the next restore finishes the job.
  m.disk.unwritable.clear();
  result = restoreDefaults(m.disk, m.paths, here.path);
  EXPECT_EQ(m.bytes(away.path), "Azir.zip");
  EXPECT_FALSE(files::exists(m.paths.skinFolder));
  EXPECT_EQ(restoreMessage(result, m.paths), gbk("英雄联盟变成了新的一样"));
}

// An older version kept no record: what the list and ini.ini name are its
// downloads, and the player's other packages are not.
TEST(Restore, AnOlderSkinFolderIsTakenOverByWhatNamesIt) {
  Machine m;
  const ClientZipsFile list = m.client("client");
  m.tmp.writeFile("client\\Game\\ClientZips.txt",
                  "Azir.zip\r\n" + m.paths.skinFolder + "\\Ahri3.zip");
  for (const char* name : {"Ahri3.zip", "Garen2.zip", "Annie1.zip", "MyMod.zip"})
    m.tmp.writeFile(Text("Skin\\") + name, "PK");
  adoptOlderPackages(m.disk, m.paths, list.path, {garen2});
  const Record record = loadRecord(m.disk, m.paths.skinFolder).value();
  EXPECT_EQ(record.packageNames(), (std::vector<Text>{"Ahri3.zip", "Garen2.zip"}));
  EXPECT_EQ(record.packages[0].sha256.size(), 64u);
  ASSERT_NE(record.list(list.path), nullptr);
  EXPECT_EQ(skinsInList(m.disk, list), SkinList{ahri3});

  const RestoreResult result = restoreDefaults(m.disk, m.paths, list.path);
  EXPECT_EQ(m.bytes(list.path), "Azir.zip");
  EXPECT_TRUE(files::exists(m.paths.skinFolder + "\\Annie1.zip"));
  EXPECT_EQ(result.othersLeft, 2);
}

TEST(Record, KeepsItsEntriesAcrossAWriteAndARead) {
  Record record;
  record.addPackage({"Ahri3.zip", 3145728, "ab"});
  record.addPackage({"ahri3.ZIP", 7, "cd"});  // the same file
  record.setList(gbk("D:\\英雄=联盟\\Game\\ClientZips.txt"), {"AHRI3.zip", "Garen2.zip"});
  EXPECT_EQ(record.packages.size(), 1u);
  EXPECT_EQ(record.lists[0].listed, std::vector<Text>{"AHRI3.zip"});  // only what is recorded
  EXPECT_EQ(parseRecord(recordBytes(record)), record);
}

}  // namespace
