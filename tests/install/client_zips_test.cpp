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
      {"the id in another case", defaults + "\r\nc:\\SKIN\\ahri3.ZIP", builtIn, {ahri3}},
      {"skins of several champions, in their order",
       defaults + "\r\nC:\\Skin\\Garen2.zip\r\nC:\\Skin\\Ahri3.zip",
       builtIn,
       {garen2, ahri3}},
      {"a later line of a champion wins, in its place",
       "C:\\Skin\\Ahri5.zip\r\nC:\\Skin\\Garen2.zip\r\nC:\\Skin\\Ahri3.zip",
       builtIn,
       {garen2, ahri3}},
      {"skin-folder lines that name no skin",
       "C:\\Skin\\Ahri0.zip\r\nC:\\Skin\\Nobody3.zip\r\nC:\\Skin\\old\\Ahri3.zip\r\nC:\\Skin\\x."
       "zip",
       builtIn,
       {}},
      {"a package deleted by hand",
       "C:\\Skin\\Annie1.zip\r\nC:\\Skin\\Garen2.zip",
       builtIn,
       {garen2}},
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
      {"trailing blanks on every line",
       "Datas.zip \r\nAzir.zip\t\r\nC:\\Skin\\Ahri3.zip \r\n",
       {"Datas.zip ", "Azir.zip\t"},
       {ahri3}},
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
      {"only garbage", "\x7F\x01\r\nnotes.txt", builtIn, {}},
      {"only a skin line", "C:\\Skin\\Ahri3.zip", builtIn, {ahri3}},
  };
  for (const Case& c : cases) {
    test::TempDir tmp;
    const ClientZipsFile file{tmp.text("Game\\ClientZips.txt"), tmp.text("Skin")};
    files::createFolder(tmp.text("Game"));
    for (const char* id : {"Ahri3", "Ahri5", "Garen2", "Ahri0", "x"})
      tmp.writeFile(Text("Skin\\") + id + ".zip", "z");
    auto local = [&](Bytes list) {
      for (size_t at; (at = list.find("C:\\Skin\\")) != Bytes::npos;)
        list.replace(at, 7, file.skinFolder);
      for (size_t at; (at = list.find("c:\\SKIN\\")) != Bytes::npos;)
        list.replace(at, 7, file.skinFolder);
      return list;
    };
    if (c.present) tmp.writeFile("Game\\ClientZips.txt", local(*c.present));

    ClientZipsLines lines = readClientZips(file);
    std::vector<Text> own = c.own;
    for (Text& line : own) line = local(line);
    EXPECT_EQ(lines.own, own) << c.name;
    EXPECT_EQ(lines.skins, c.skins) << c.name;

    ASSERT_EQ(writeClientZips(file, {annie1, ahri3}), ListWrite::written) << c.name;
    EXPECT_EQ(files::readAll(file.path), joined(own, "\r\n") + "\r\n" + file.skinFolder +
                                             "\\Annie1.zip\r\n" + file.skinFolder + "\\Ahri3.zip")
        << c.name;
    ASSERT_EQ(writeClientZips(file, {}), ListWrite::written) << c.name;
    EXPECT_EQ(files::readAll(file.path), joined(own, "\r\n")) << c.name;
  }
}

// What 使用皮肤, a skin 0 and 删除所有文件 make of a list of several skins.
TEST(ClientZips, SeveralSkins) {
  const std::vector<Text> own{"Aatrox.zip", "Kaisa.zip"};
  auto list = [&](const SkinList& skins) { return clientZipsBytes(own, skins, "C:\\Skin"); };
  const ClientZipsFile where{"C:\\LOL\\Game\\ClientZips.txt", "C:\\Skin"};
  struct Case {
    const char* name;
    SkinList before;
    SkinList (*change)(SkinList);
    Bytes after;
  } cases[] = {
      {"add",
       {ahri3},
       [](SkinList s) { return withSkin(s, garen2); },
       "Aatrox.zip\r\nKaisa.zip\r\nC:\\Skin\\Ahri3.zip\r\nC:\\Skin\\Garen2.zip"},
      {"replace",
       {ahri5, garen2},
       [](SkinList s) { return withSkin(s, ahri3); },
       "Aatrox.zip\r\nKaisa.zip\r\nC:\\Skin\\Ahri3.zip\r\nC:\\Skin\\Garen2.zip"},
      {"remove one",
       {ahri3, garen2},
       [](SkinList s) { return withoutChampion(s, "Ahri"); },
       "Aatrox.zip\r\nKaisa.zip\r\nC:\\Skin\\Garen2.zip"},
      {"remove the last",
       {ahri3},
       [](SkinList s) { return withoutChampion(s, "Ahri"); },
       "Aatrox.zip\r\nKaisa.zip"},
      {"remove all",
       {ahri3, garen2, annie1},
       [](SkinList) { return SkinList{}; },
       "Aatrox.zip\r\nKaisa.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = list(c.before);
    EXPECT_EQ(splitClientZips(before, where).skins, c.before);
    EXPECT_EQ(list(c.change(splitClientZips(before, where).skins)), c.after);
  }
}

// Whether a line names a package, and whether that package lies in the
// skin folder, for clients in several places.
TEST(ClientZips, OneRuleForALine) {
  const Text client = gbk("C:\\英雄联盟");
  const Text otherDrive = gbk("D:\\Games\\英雄联盟");
  // A folder whose name's second byte is a backslash's.
  const Text trailSlash = "C:\\\x95\x5C";
  struct Case {
    Text client;
    Text line;
    ListLine kind;
  } cases[] = {
      {client, "Datas.zip", ListLine::clientPackage},
      {client, "Datas.zip ", ListLine::clientPackage},
      {client, "Azir.zip\t", ListLine::clientPackage},
      {client, "Azir.zip\x01", ListLine::clientPackage},
      {client, "  DATA\\Patch 2.ZIP  ", ListLine::clientPackage},
      {client, "C:\\Skin\\Ahri3.zip", ListLine::skinPackage},
      {client, "C:\\Skin\\Ahri3.zip \t ", ListLine::skinPackage},
      {client, "c:/skin/Garen2.zip", ListLine::skinPackage},
      {client, "C:\\Skin/Ahri3.zip", ListLine::skinPackage},
      {client, " C:\\Skin\\Ahri3.zip", ListLine::skinPackage},
      {client, "C:\\SKIN\\AHRI3.ZIP", ListLine::skinPackage},
      {client, "C:\\Skin\\.\\Ahri3.zip", ListLine::skinPackage},
      {client, "C:\\Skin\\\\Ahri3.zip", ListLine::skinPackage},
      {client, "C:\\Skin\\old\\deeper\\Ahri3.zip", ListLine::skinPackage},
      {client, "C:\\Other\\..\\Skin\\Ahri3.zip", ListLine::skinPackage},
      {client, "..\\..\\Skin\\Garen2.zip", ListLine::skinPackage},
      {client, "..\\..\\..\\..\\Skin\\Garen2.zip", ListLine::skinPackage},
      {client, "\\Skin\\Garen2.zip", ListLine::skinPackage},
      {client, "C:..\\..\\Skin\\Garen2.zip", ListLine::skinPackage},
      {client, "C:\\Skin\\..\\Extra.zip", ListLine::clientPackage},
      {client, "C:\\Skin\\sub\\..\\..\\Extra.zip", ListLine::clientPackage},
      {client, "..\\Skin\\Garen2.zip", ListLine::clientPackage},
      {client, "Skin\\Garen2.zip", ListLine::clientPackage},
      {client, "C:\\Skin.zip", ListLine::clientPackage},
      {client, "C:\\SkinOld\\Ahri3.zip", ListLine::clientPackage},
      {client, "D:\\Skin\\Ahri3.zip", ListLine::clientPackage},
      {client, "\\\\server\\Skin\\Ahri3.zip", ListLine::clientPackage},
      {otherDrive, "..\\..\\..\\Skin\\Garen2.zip", ListLine::clientPackage},
      {otherDrive, "\\Skin\\Garen2.zip", ListLine::clientPackage},
      {otherDrive, "C:\\Skin\\Garen2.zip", ListLine::skinPackage},
      {otherDrive, "C:Skin\\Garen2.zip", ListLine::skinPackage},
      {trailSlash, "..\\..\\Skin\\Ahri3.zip", ListLine::skinPackage},
      {trailSlash, "C:\\\x95\x5C..\\Skin\\Ahri3.zip", ListLine::clientPackage},
      {client, "", ListLine::other},
      {client, " \t ", ListLine::other},
      {client, ".zip", ListLine::other},
      {client, "C:\\Skin\\readme.txt", ListLine::other},
      {client, "bad\x01name.zip", ListLine::other},
      {client, "Datas.zip.bak", ListLine::other},
  };
  for (const Case& c : cases) {
    const ClientZipsFile file{c.client + "\\Game\\ClientZips.txt", "C:\\Skin"};
    EXPECT_EQ(classifyLine(c.line, file), c.kind) << utf8(c.client) << " | " << c.line;
  }
}

// A skin line in any spelling names its skin when the package lies right in
// the skin folder; and a double-byte character whose second byte is a
// capital letter's is not the character whose second byte is the small
// letter.
TEST(ClientZips, TheSkinOfALineInAnySpelling) {
  const ClientZipsFile file{"C:\\LOL\\Game\\ClientZips.txt", "C:\\Skin"};
  EXPECT_EQ(splitClientZips("c:/skin/Garen2.zip \r\n C:\\Skin/ahri3.ZIP", file).skins,
            (SkinList{garen2, ahri3}));
  EXPECT_EQ(splitClientZips("..\\..\\SKIN\\Garen2.zip", file).skins, SkinList{garen2});
  EXPECT_EQ(splitClientZips("..\\..\\SKIN\\sub\\Ahri3.zip", file).skins, SkinList{});

  const ClientZipsFile wide{"C:\\LOL\\Game\\ClientZips.txt", "D:\\\xB0\x41"};
  EXPECT_EQ(splitClientZips("D:\\\xB0\x41\\Ahri3.zip", wide).skins, SkinList{ahri3});
  ClientZipsLines other = splitClientZips("d:\\\xB0\x61\\Ahri3.zip", wide);
  EXPECT_EQ(other.skins, SkinList{});
  EXPECT_EQ(other.own, std::vector<Text>{"d:\\\xB0\x61\\Ahri3.zip"});
}

// A list in another encoding is never rewritten: its lines could not be
// kept, and the 33 built-in names would drop the client's own.
TEST(ClientZips, AListThatIsNotAnsiTextIsLeftAsItIs) {
  const Bytes utf16le(
      "\xFF\xFE"
      "A\0z\0i\0r\0.\0z\0i\0p\0",
      18);
  const Bytes utf16be(
      "\xFE\xFF"
      "\0A\0z\0i\0r\0.\0z\0i\0p",
      18);
  const Bytes withNul("Azir.zip\r\nDa\0tas.zip", 20);
  for (const Bytes& present : {utf16le, utf16be, withNul}) {
    test::TempDir tmp;
    const ClientZipsFile file{tmp.text("Game\\ClientZips.txt"), "C:\\Skin"};
    tmp.writeFile("Game\\ClientZips.txt", present);
    EXPECT_FALSE(readClientZips(file).recognised);
    EXPECT_EQ(writeClientZips(file, {ahri3}), ListWrite::unrecognised);
    EXPECT_EQ(writeClientZips(file, {}), ListWrite::unrecognised);
    EXPECT_EQ(files::readAll(file.path), present);
  }
}

TEST(ClientZips, AListThatCannotBeReplacedSaysSo) {
  test::TempDir tmp;
  const ClientZipsFile file{tmp.text("no-client\\Game\\ClientZips.txt"), "C:\\Skin"};
  EXPECT_EQ(writeClientZips(file, {ahri3}), ListWrite::notWritable);
  EXPECT_EQ(writeClientZips(file, {}), ListWrite::notWritable);
}

}  // namespace
