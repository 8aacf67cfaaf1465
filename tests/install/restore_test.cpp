// Restore: the program's lines out of every list it wrote, then only the
// files it downloaded; and the taking over of an older skin folder.
#include <gtest/gtest.h>

#include "install/restore.h"
#include "list_machine.h"

using namespace pimsor;

namespace {

// 删除所有文件 takes the program's lines out of every list it wrote, then
// deletes what it downloaded, and nothing the player put there.
TEST(Restore, EveryRecordedListFirstThenTheProgramsFilesOnly) {
  ListMachine m;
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
  ListMachine m;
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
  ListMachine m;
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

}  // namespace
