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
       "c:\\SKIN\\Ahri3.ZIP"},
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
      {"only garbage", Bytes("\0\0\x7F\r\nnotes.txt", 14), builtIn, ""},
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

    ASSERT_TRUE(writeClientZips(file, "C:\\Skin\\Annie1.zip")) << c.name;
    EXPECT_EQ(files::readAll(file.path), joined(c.own, "\r\n") + "\r\nC:\\Skin\\Annie1.zip")
        << c.name;
    ASSERT_TRUE(writeDefaultClientZips(file)) << c.name;
    EXPECT_EQ(files::readAll(file.path), joined(c.own, "\r\n")) << c.name;
  }
}

// A double-byte character whose second byte is a capital letter's is not
// the character whose second byte is the small letter.
TEST(ClientZips, SkinFolderCaseIgnoresOnlyLetters) {
  const Text folder = "D:\\\xB0\x41";  // one double-byte character
  EXPECT_EQ(splitClientZips("D:\\\xB0\x41\\Ahri3.zip", folder).skinPackage,
            "D:\\\xB0\x41\\Ahri3.zip");
  ClientZipsLines other = splitClientZips("d:\\\xB0\x61\\Ahri3.zip", folder);
  EXPECT_EQ(other.skinPackage, "");
  EXPECT_EQ(other.own, std::vector<Text>{"d:\\\xB0\x61\\Ahri3.zip"});
}

}  // namespace
