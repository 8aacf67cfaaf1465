// The client's package list: which lines are the client's own, which skins
// the skin folder's lines name, and the forms written from them.
#include <gtest/gtest.h>

#include <optional>

#include "base/files.h"
#include "install/client_zips.h"
#include "support/temp_dir.h"

using namespace pimsor;

namespace {

Bytes joined(const std::vector<Text>& lines, const char* separator) {
  Bytes out;
  for (size_t i = 0; i < lines.size(); ++i) (out += i == 0 ? "" : separator) += lines[i];
  return out;
}

std::vector<Text> withExtras() {
  std::vector<Text> own = builtInClientPackages();
  own.insert(own.begin() + 5, "Kaisa.zip");  // a client update's package
  own.push_back("DATA\\Patch 2.ZIP");
  return own;
}

const SkinChoice ahri3{"Ahri", 3}, ahri5{"Ahri", 5}, garen2{"Garen", 2}, annie1{"Annie", 1};

TEST(ClientZips, TheBuiltInFormsKeepTheirBytes) {
  const std::vector<Text>& builtIn = builtInClientPackages();
  ASSERT_EQ(builtIn.size(), 33u);
  Bytes defaults = clientZipsBytes(builtIn, {}, "C:\\Skin");
  EXPECT_EQ(defaults.size(), 643u);
  EXPECT_EQ(defaults.substr(0, 12), "Aatrox.zip\r\n");
  EXPECT_EQ(defaults.substr(defaults.size() - 11), "\r\nYasuo.zip");
  EXPECT_EQ(clientZipsBytes(builtIn, {ahri3}, "C:\\Skin"), defaults + "\r\nC:\\Skin\\Ahri3.zip");
  EXPECT_EQ(clientZipsBytes(builtIn, {ahri3, garen2}, "C:\\Skin"),
            defaults + "\r\nC:\\Skin\\Ahri3.zip\r\nC:\\Skin\\Garen2.zip");
}

TEST(ClientZips, OwnLinesAndTheSkinLines) {
  const std::vector<Text>& builtIn = builtInClientPackages();
  const Bytes defaults = clientZipsBytes(builtIn, {}, "C:\\Skin");
  struct Case {
    const char* name;
    std::optional<Bytes> present;  // none: no file
    std::vector<Text> own;
    SkinList skins;
  } cases[] = {
      {"the 33 names", defaults, builtIn, {}},
      {"an earlier skin line", defaults + "\r\nC:\\Skin\\Ahri3.zip", builtIn, {ahri3}},
      {"the id in another case", defaults + "\r\nc:\\SKIN\\ahri3.ZIP", builtIn,
       {ahri3}},
      {"skins of several champions, in their order",
       defaults + "\r\nC:\\Skin\\Garen2.zip\r\nC:\\Skin\\Ahri3.zip", builtIn, {garen2, ahri3}},
      {"a later line of a champion wins, in its place",
       "C:\\Skin\\Ahri5.zip\r\nC:\\Skin\\Garen2.zip\r\nC:\\Skin\\Ahri3.zip", builtIn,
       {garen2, ahri3}},
      {"skin-folder lines that name no skin",
       "C:\\Skin\\Ahri0.zip\r\nC:\\Skin\\Nobody3.zip\r\nC:\\Skin\\old\\Ahri3.zip\r\nC:\\Skin\\x.zip",
       builtIn, {}},
      {"a package deleted by hand", "C:\\Skin\\Annie1.zip\r\nC:\\Skin\\Garen2.zip", builtIn, {garen2}},
      {"extra client lines, in their order", joined(withExtras(), "\r\n"), withExtras(), {}},
      {"extra lines and a skin line amid them",
       "Kaisa.zip\r\nC:\\Skin\\Garen2.zip\r\nDatas.zip\r\n",
       {"Kaisa.zip", "Datas.zip"},
       {garen2}},
      {"LF or CR line ends, blank lines",
       "\n\nKaisa.zip\nDatas.zip\r\r\n",
       {"Kaisa.zip", "Datas.zip"},
       {}},
      {"lines kept as written", " Kaisa.zip\r\nDATAS.Zip", {" Kaisa.zip", "DATAS.Zip"}, {}},
      {"a sibling of the skin folder is the client's",
       "C:\\SkinOld\\Ahri3.zip\r\nC:\\Skin.zip",
       {"C:\\SkinOld\\Ahri3.zip", "C:\\Skin.zip"},
       {}},
      {"garbage lines around a package",
       "\xEF\xBB\xBF\r\n.zip\r\nreadme.txt\r\nKaisa.zip\r\nbad\x01name.zip\r\nzip\r\n\x80\xFF",
       {"Kaisa.zip"},
       {}},
      {"a missing file", std::nullopt, builtIn, {}},
      {"an empty file", "", builtIn, {}},
      {"only garbage", Bytes("\0\0\x7F\r\nnotes.txt", 14), builtIn, {}},
      {"only a skin line", "C:\\Skin\\Ahri3.zip", builtIn, {ahri3}},
  };
  for (const Case& c : cases) {
    test::TempDir tmp;
    const ClientZipsFile file{tmp.text("Game\\ClientZips.txt"), tmp.text("Skin")};
    files::createFolder(tmp.text("Game"));
    for (const char* id : {"Ahri3", "Ahri5", "Garen2", "Ahri0", "x"}) tmp.writeFile(Text("Skin\\") + id + ".zip", "z");
    auto local = [&](Bytes list) {
      for (size_t at; (at = list.find("C:\\Skin\\")) != Bytes::npos;) list.replace(at, 7, file.skinFolder);
      for (size_t at; (at = list.find("c:\\SKIN\\")) != Bytes::npos;) list.replace(at, 7, file.skinFolder);
      return list;
    };
    if (c.present) tmp.writeFile("Game\\ClientZips.txt", local(*c.present));

    ClientZipsLines lines = readClientZips(file);
    std::vector<Text> own = c.own;
    for (Text& line : own) line = local(line);
    EXPECT_EQ(lines.own, own) << c.name;
    EXPECT_EQ(lines.skins, c.skins) << c.name;

    ASSERT_TRUE(writeClientZips(file, {annie1, ahri3})) << c.name;
    EXPECT_EQ(files::readAll(file.path),
              joined(own, "\r\n") + "\r\n" + file.skinFolder + "\\Annie1.zip\r\n" +
                  file.skinFolder + "\\Ahri3.zip")
        << c.name;
    ASSERT_TRUE(writeClientZips(file, {})) << c.name;
    EXPECT_EQ(files::readAll(file.path), joined(own, "\r\n")) << c.name;
  }
}

// What 使用皮肤, a skin 0 and 删除所有文件 make of a list of several skins.
TEST(ClientZips, SeveralSkins) {
  const std::vector<Text> own{"Aatrox.zip", "Kaisa.zip"};
  auto list = [&](const SkinList& skins) { return clientZipsBytes(own, skins, "C:\\Skin"); };
  struct Case {
    const char* name;
    SkinList before;
    SkinList (*change)(SkinList);
    Bytes after;
  } cases[] = {
      {"add", {ahri3}, [](SkinList s) { return withSkin(s, garen2); },
       "Aatrox.zip\r\nKaisa.zip\r\nC:\\Skin\\Ahri3.zip\r\nC:\\Skin\\Garen2.zip"},
      {"replace", {ahri5, garen2}, [](SkinList s) { return withSkin(s, ahri3); },
       "Aatrox.zip\r\nKaisa.zip\r\nC:\\Skin\\Ahri3.zip\r\nC:\\Skin\\Garen2.zip"},
      {"remove one", {ahri3, garen2}, [](SkinList s) { return withoutChampion(s, "Ahri"); },
       "Aatrox.zip\r\nKaisa.zip\r\nC:\\Skin\\Garen2.zip"},
      {"remove the last", {ahri3}, [](SkinList s) { return withoutChampion(s, "Ahri"); },
       "Aatrox.zip\r\nKaisa.zip"},
      {"remove all", {ahri3, garen2, annie1}, [](SkinList) { return SkinList{}; },
       "Aatrox.zip\r\nKaisa.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = list(c.before);
    EXPECT_EQ(splitClientZips(before, "C:\\Skin").skins, c.before);
    EXPECT_EQ(list(c.change(splitClientZips(before, "C:\\Skin").skins)), c.after);
  }
}

// A double-byte character whose second byte is a capital letter's is not
// the character whose second byte is the small letter.
TEST(ClientZips, SkinFolderCaseIgnoresOnlyLetters) {
  const Text folder = "D:\\\xB0\x41";  // one double-byte character
  EXPECT_EQ(splitClientZips("D:\\\xB0\x41\\Ahri3.zip", folder).skins, SkinList{ahri3});
  ClientZipsLines other = splitClientZips("d:\\\xB0\x61\\Ahri3.zip", folder);
  EXPECT_EQ(other.skins, SkinList{});
  EXPECT_EQ(other.own, std::vector<Text>{"d:\\\xB0\x61\\Ahri3.zip"});
}

}  // namespace
