// The client's package list: which lines are the client's own, and the two
// forms written from them.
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

TEST(ClientZips, TheBuiltInFormsKeepTheirBytes) {
  const std::vector<Text>& builtIn = builtInClientPackages();
  ASSERT_EQ(builtIn.size(), 33u);
  Bytes defaults = defaultClientZips(builtIn);
  EXPECT_EQ(defaults.size(), 643u);
  EXPECT_EQ(defaults.substr(0, 12), "Aatrox.zip\r\n");
  EXPECT_EQ(defaults.substr(defaults.size() - 11), "\r\nYasuo.zip");
  EXPECT_EQ(appliedClientZips(builtIn, "C:\\Skin\\Ahri3.zip"),
            defaults + "\r\nC:\\Skin\\Ahri3.zip");
}

TEST(ClientZips, OwnLinesAndTheSkinLine) {
  const std::vector<Text>& builtIn = builtInClientPackages();
  const Bytes defaults = defaultClientZips(builtIn);
  struct Case {
    const char* name;
    std::optional<Bytes> present;  // none: no file
    std::vector<Text> own;
    Text skin;
  } cases[] = {
      {"the 33 names", defaults, builtIn, ""},
      {"an earlier skin line", defaults + "\r\nC:\\Skin\\Ahri3.zip", builtIn,
       "C:\\Skin\\Ahri3.zip"},
      {"the skin folder in another case", defaults + "\r\nc:\\SKIN\\Ahri3.ZIP", builtIn,
       "C:\\Skin\\Ahri3.ZIP"},
      {"extra client lines, in their order", joined(withExtras(), "\r\n"), withExtras(), ""},
      {"extra lines and a skin line amid them",
       "Kaisa.zip\r\nC:\\Skin\\Garen2.zip\r\nDatas.zip\r\n",
       {"Kaisa.zip", "Datas.zip"},
       "C:\\Skin\\Garen2.zip"},
      {"LF or CR line ends, blank lines",
       "\n\nKaisa.zip\nDatas.zip\r\r\n",
       {"Kaisa.zip", "Datas.zip"},
       ""},
      {"lines kept as written", " Kaisa.zip\r\nDATAS.Zip", {" Kaisa.zip", "DATAS.Zip"}, ""},
      {"trailing blanks on every line",
       "Datas.zip \r\nAzir.zip\t\r\nC:\\Skin\\Ahri3.zip \r\n",
       {"Datas.zip ", "Azir.zip\t"},
       "C:\\Skin\\Ahri3.zip"},
      {"other spellings of a skin line",
       "Datas.zip\r\nc:/skin/Garen2.zip\r\n C:\\Skin/Ahri3.zip",
       {"Datas.zip"},
       "C:\\Skin\\Ahri3.zip"},
      {"a sibling of the skin folder is the client's",
       "C:\\SkinOld\\Ahri3.zip\r\nC:\\Skin.zip",
       {"C:\\SkinOld\\Ahri3.zip", "C:\\Skin.zip"},
       ""},
      {"garbage lines around a package",
       "\xEF\xBB\xBF\r\n.zip\r\nreadme.txt\r\nKaisa.zip\r\nbad\x01name.zip\r\nzip\r\n\x80\xFF",
       {"Kaisa.zip"},
       ""},
      {"a missing file", std::nullopt, builtIn, ""},
      {"an empty file", "", builtIn, ""},
      {"only garbage", "\x7F\x01\r\nnotes.txt", builtIn, ""},
      {"only a skin line", "C:\\Skin\\Ahri3.zip", builtIn, "C:\\Skin\\Ahri3.zip"},
  };
  for (const Case& c : cases) {
    test::TempDir tmp;
    const ClientZipsFile file{tmp.text("Game\\ClientZips.txt"), "C:\\Skin"};
    files::createFolder(tmp.text("Game"));
    if (c.present) tmp.writeFile("Game\\ClientZips.txt", *c.present);

    ClientZipsLines lines = readClientZips(file);
    EXPECT_EQ(lines.own, c.own) << c.name;
    EXPECT_EQ(lines.skinPackage, c.skin) << c.name;

    ASSERT_EQ(writeClientZips(file, "C:\\Skin\\Annie1.zip"), ListWrite::written) << c.name;
    EXPECT_EQ(files::readAll(file.path), joined(c.own, "\r\n") + "\r\nC:\\Skin\\Annie1.zip")
        << c.name;
    ASSERT_EQ(writeDefaultClientZips(file), ListWrite::written) << c.name;
    EXPECT_EQ(files::readAll(file.path), joined(c.own, "\r\n")) << c.name;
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

// The skin line comes back in the skin folder's own spelling, and a
// double-byte character whose second byte is a capital letter's is not the
// character whose second byte is the small letter.
TEST(ClientZips, TheSkinLineInTheFoldersSpelling) {
  const ClientZipsFile file{"C:\\LOL\\Game\\ClientZips.txt", "C:\\Skin"};
  EXPECT_EQ(splitClientZips("c:/skin/Garen2.zip \r\n", file).skinPackage, "C:\\Skin\\Garen2.zip");
  EXPECT_EQ(splitClientZips("..\\..\\SKIN\\sub\\Ahri3.zip", file).skinPackage,
            "C:\\Skin\\sub\\Ahri3.zip");

  const ClientZipsFile wide{"C:\\LOL\\Game\\ClientZips.txt", "D:\\\xB0\x41"};
  EXPECT_EQ(splitClientZips("D:\\\xB0\x41\\Ahri3.zip", wide).skinPackage,
            "D:\\\xB0\x41\\Ahri3.zip");
  ClientZipsLines other = splitClientZips("d:\\\xB0\x61\\Ahri3.zip", wide);
  EXPECT_EQ(other.skinPackage, "");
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
    EXPECT_EQ(writeClientZips(file, "C:\\Skin\\Ahri3.zip"), ListWrite::unrecognised);
    EXPECT_EQ(writeDefaultClientZips(file), ListWrite::unrecognised);
    EXPECT_EQ(files::readAll(file.path), present);
  }
}

TEST(ClientZips, AListThatCannotBeReplacedSaysSo) {
  test::TempDir tmp;
  const ClientZipsFile file{tmp.text("no-client\\Game\\ClientZips.txt"), "C:\\Skin"};
  EXPECT_EQ(writeClientZips(file, "C:\\Skin\\Ahri3.zip"), ListWrite::notWritable);
  EXPECT_EQ(writeDefaultClientZips(file), ListWrite::notWritable);
}

}  // namespace
