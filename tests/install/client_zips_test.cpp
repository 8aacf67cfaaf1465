// The client's package list: which lines are the program's, that every
// other line stays as found, and the store's rule of reading in full or
// writing nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "base/failures.h"
#include "base/files.h"
#include "install/client_zips.h"
#include "list_machine.h"

using namespace pimsor;

namespace {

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
    ListMachine m;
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
  ListMachine m;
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
  ListMachine m;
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

}  // namespace
