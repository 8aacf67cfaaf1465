// Windows paths in program texts: the resolving that judges a path as
// Windows opens it, and the full paths records hold.
#include <gtest/gtest.h>

#include "base/win_path.h"

using namespace pimsor;

namespace {

// A path resolved, as one text: the root, then each name after a "|".
Text resolved(const winpath::NormalPath& path) {
  Text out = path.root;
  for (std::string_view name : path.names) (out += "|") += name;
  return out;
}

TEST(WinPath, ResolvesAsWindowsOpens) {
  const Text gameFolder = gbk("D:\\英雄联盟\\Game");
  const winpath::NormalPath game = winpath::normalise(gameFolder, {});
  ASSERT_EQ(resolved(game), gbk("d:|英雄联盟|Game"));
  const struct {
    const char* path;
    const char* resolved;
  } cases[] = {
      {"C:\\Skin\\Ahri3.zip", "c:|Skin|Ahri3.zip"},
      {"c:/skin//AHRI3.zip", "c:|skin|AHRI3.zip"},
      {"C:\\Skin.\\Ahri3.zip. .", "c:|Skin|Ahri3.zip"},  // trailing dots and blanks go
      {"C:\\a\\.\\..\\..\\Skin\\x", "c:|Skin|x"},        // never above the root
      {"C:\\a\\ \\..\\x", "c:|x"},                       // a name of blanks is no name
      {"..\\..\\Skin\\x", "d:|Skin|x"},                  // from the list's folder
      {"x.zip", "d:|英雄联盟|Game|x.zip"},
      {"\\Skin\\x", "d:|Skin|x"},     // the root of the folder's drive
      {"D:x", "d:|英雄联盟|Game|x"},  // relative on the folder's drive
      {"C:x", "c:|x"},                // and from the root on another
      {"\\\\srv\\share\\..\\x", "\\\\|srv|x"},
      {"\\\\.\\C:\\Skin\\x.", "c:|Skin|x"},
      {"//./UNC/srv/share", "\\\\|srv|share"},
      {"\\\\.\\PhysicalDrive0", "\\\\.|PhysicalDrive0"},
      // Under \\?\ only the prefix comes off.
      {"\\\\?\\C:\\Skin\\x.", "c:|Skin|x."},
      {"\\\\?\\C:\\Skin\\..\\x", "c:|Skin|..|x"},
      {"\\\\?\\C:/Skin/x", "c:|/Skin/x"},
      {"\\\\?\\unc\\srv\\share", "\\\\|srv|share"},
      {"\\\\?\\Volume{1}\\x", "\\\\?|Volume{1}|x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolved(winpath::normalise(gbk(c.path), game)), gbk(c.resolved)) << c.path;
}

TEST(WinPath, SplitsOnCharacterBoundaries) {
  // 誠 is D5 5C in GBK: its second byte is no separator.
  const Text path = gbk("C:\\誠\\x");
  ASSERT_EQ(path[4], '\\');  // the trail byte
  EXPECT_EQ(winpath::split(path).size(), 3u);
  EXPECT_EQ(resolved(winpath::normalise(path, {})), gbk("c:|誠|x"));
}

TEST(WinPath, FullPathsAndParents) {
  const struct {
    const char* given;
    const char* full;  // nullptr: not a full path
  } full[] = {
      {"D:\\a\\b\\", "D:\\a\\b"}, {" \"d:/a/./b/../c\" ", "d:\\a\\c"},
      {"D:\\..\\..", "D:\\"},     {"D:", "D:\\"},
      {"D:a", nullptr},           {"\\\\srv\\share\\x", "\\\\srv\\share\\x"},
      {"\\\\srv", nullptr},       {"\\\\?\\C:\\x", nullptr},
      {"a\\b", nullptr},          {"C:\\a*b", nullptr},
      {"C:\\a|b", nullptr},       {"", nullptr},
  };
  for (const auto& c : full) {
    SCOPED_TRACE(c.given);
    auto parsed = winpath::parseFull(gbk(c.given));
    if (!c.full) {
      EXPECT_FALSE(parsed);
      continue;
    }
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text(), gbk(c.full));
  }
  const struct {
    const char* path;
    const char* parent;
  } parents[] = {
      {"D:\\a\\b", "D:\\a"},  {"D:\\a\\", "D:\\"},     {"D:\\", nullptr},
      {"D:\\誠", "D:\\"},     {"D:\\誠\\x", "D:\\誠"}, {"\\\\s\\sh\\x", "\\\\s\\sh"},
      {"\\\\s\\sh", nullptr}, {"a", nullptr},
  };
  for (const auto& c : parents) {
    SCOPED_TRACE(c.path);
    auto parent = winpath::parent(gbk(c.path));
    if (c.parent)
      EXPECT_EQ(parent, gbk(c.parent));
    else
      EXPECT_FALSE(parent);
  }
  EXPECT_EQ(winpath::fold(gbk("D:/Games/誠/")), gbk("d:\\games\\誠"));
  EXPECT_EQ(winpath::fold("D:\\"), "d:\\");
}

}  // namespace
