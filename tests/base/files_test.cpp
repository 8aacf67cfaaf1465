#include <gtest/gtest.h>

#include "base/files.h"
#include "base/ini.h"
#include "support/faulty_disk.h"
#include "support/temp_dir.h"

using namespace pimsor;

// Chinese folder and file names go through the platform's wide API.
TEST(Files, ChinesePathsAndWholeFileReplacement) {
  test::TempDir tmp;
  Text folder = tmp.text(gbk("英雄联盟\\皮肤"));
  ASSERT_TRUE(files::createFolder(folder));
  EXPECT_TRUE(files::createFolder(folder));  // an existing folder is no error
  Text file = folder + "\\" + gbk("请勿删除该文件.qz");
  EXPECT_FALSE(files::exists(file));
  EXPECT_EQ(files::readAll(file), "");
  ASSERT_TRUE(files::writeAll(file, "long old content"));
  ASSERT_TRUE(files::replaceAtomically(file, std::string("\x37\0\r\n", 4)));
  EXPECT_EQ(files::readAll(file), std::string("\x37\0\r\n", 4));
  // Nothing is left beside it.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(files::toNative(folder))) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(Files, IniValueIsWrittenAsGbkBytes) {
  test::TempDir tmp;
  Text ini = tmp.text("ini.ini");
  ASSERT_TRUE(ini::writeFileValue(ini, gbk("英雄联盟目录"), gbk("目录"), gbk("D:\\英雄联盟")));
  EXPECT_EQ(files::readAll(ini), "[\xD3\xA2\xD0\xDB\xC1\xAA\xC3\xCB\xC4\xBF\xC2\xBC]\r\n"
                                 "\xC4\xBF\xC2\xBC=D:\\\xD3\xA2\xD0\xDB\xC1\xAA\xC3\xCB\r\n");
  EXPECT_EQ(ini::readFileValue(ini, gbk("英雄联盟目录"), gbk("目录")), gbk("D:\\英雄联盟"));
}

TEST(Files, WritingIntoAMissingFolderFailsAndLeavesNothing) {
  test::TempDir tmp;
  Text file = tmp.text("missing\\ClientZips.txt");
  EXPECT_FALSE(files::replaceAtomically(file, "x"));
  EXPECT_FALSE(files::exists(file));
}

// A file that is there but cannot be read is not taken for an empty one:
// writing a value into it would lose every other value.
TEST(Files, AnIniFileThatCannotBeReadIsNeverWritten) {
  test::TempDir tmp;
  const Text ini = tmp.text("ini.ini");
  const Bytes stored = gbk("[英雄联盟目录]\r\n目录=D:\\英雄联盟\r\n");
  ASSERT_TRUE(files::writeAll(ini, stored));
  test::FaultyDisk disk;
  disk.unreadable.insert(ini);
  EXPECT_FALSE(ini::writeFileValue(ini, gbk("皮肤"), gbk("使用"), "Ahri3", disk));
  EXPECT_EQ(files::readAll(ini), stored);
  disk.unreadable.clear();
  ASSERT_TRUE(ini::writeFileValue(ini, gbk("皮肤"), gbk("使用"), "Ahri3", disk));
  EXPECT_EQ(ini::readFileValue(ini, gbk("英雄联盟目录"), gbk("目录")), gbk("D:\\英雄联盟"));
}

TEST(Files, AReadTellsAMissingFileFromOneThatCannotBeRead) {
  test::TempDir tmp;
  EXPECT_EQ(files::read(tmp.text("missing.txt")).outcome, files::ReadOutcome::missing);
  EXPECT_EQ(files::read(tmp.text("no-folder\\missing.txt")).outcome, files::ReadOutcome::missing);
  // A folder where the file should be: there, and not readable as a file.
  std::filesystem::create_directories(tmp.path() / "ClientZips.txt");
  EXPECT_EQ(files::read(tmp.text("ClientZips.txt")).outcome, files::ReadOutcome::unreadable);
  tmp.writeFile("list.txt", "Azir.zip");
  EXPECT_EQ(files::read(tmp.text("list.txt")),
            (files::FileRead{files::ReadOutcome::found, "Azir.zip"}));
}
