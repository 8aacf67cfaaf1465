// 删除所有文件 on Windows, where a file that another program holds open
// cannot be deleted or replaced: a package the game holds is named and
// kept for the next restore, and a list that cannot be replaced keeps every
// package it names.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/event_pump.h"
#include "base/files.h"
#include "form/memory_form.h"
#include "install/client_zips.h"
#include "install/record.h"
#include "support/list_bytes.h"
#include "support/temp_dir.h"
#include "views/job_view.h"

using namespace pimsor;
using namespace pimsor::design;

namespace {

// A package the program downloaded, as its record holds it.
void downloaded(const Program& program, const Text& name, const Bytes& bytes) {
  files::createFolder(program.paths.skinFolder);
  ASSERT_TRUE(files::writeAll(program.paths.skinFolder + "\\" + name, bytes));
  Record record = loadRecord(localDisk(), program.paths.skinFolder).value();
  record.addPackage({name, static_cast<int64_t>(bytes.size()), "00"});
  ASSERT_TRUE(saveRecord(localDisk(), program.paths.skinFolder, record));
}

TEST(Restore, APackageTheGameHoldsIsNamedAndTakenNextTime) {
  pump::bindGuiThread();  // the question and the message come as posted tasks
  test::TempDir tmp;
  form::MemoryForm form{mainWindow()};
  Program program(form);
  program.paths.skinFolder = tmp.text("Skin");
  tmp.writeFile("client\\Game\\ClientZips.txt", "previous list");
  program.state.clientZipsPath = tmp.text("client\\Game\\ClientZips.txt");
  downloaded(program, "Ahri3.zip", "held open");
  JobView jobView(program);
  jobView.bind();
  // The button takes clicks only where the user sees it, on the settings page.
  for (Ctl page : {图片框_首页, 图片框_选择英雄, 图片框_设置})
    form.setVisible(page, page == 图片框_设置);

  HANDLE held = CreateFileW(files::toNative(tmp.text("Skin\\Ahri3.zip")).c_str(), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  form.answers = {true, true};
  form.raise(超级按钮_恢复默认, form::Event::Click);
  pump::processPendingEvents();  // the question and the message
  CloseHandle(held);

  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0].text,
            gbk("已恢复默认。") + tmp.text("Skin\\Ahri3.zip") +
                gbk(" 正被游戏使用，关闭游戏后再点一次“删除所有文件”即可删除。"));
  EXPECT_EQ(files::readAll(program.state.clientZipsPath), "previous list");
  EXPECT_TRUE(files::exists(tmp.text("Skin\\Ahri3.zip")));

  form.raise(超级按钮_恢复默认, form::Event::Click);  // nothing holds it now
  pump::processPendingEvents();
  ASSERT_EQ(form.messages.size(), 2u);
  EXPECT_EQ(form.messages[1].text, gbk("英雄联盟变成了新的一样"));
  EXPECT_FALSE(files::exists(program.paths.skinFolder));
}

// The game holds its list open without delete sharing: the list cannot be
// replaced, so nothing is deleted and the player is told what to do.
TEST(Restore, AListThatCannotBeReplacedDeletesNothing) {
  pump::bindGuiThread();  // the question and the message come as posted tasks
  test::TempDir tmp;
  form::MemoryForm form{mainWindow()};
  Program program(form);
  program.paths.skinFolder = tmp.text("Skin");
  const Bytes applied =
      test::listBytes(builtInClientPackages(), {{"Ahri", 3}}, program.paths.skinFolder);
  tmp.writeFile("client\\Game\\ClientZips.txt", applied);
  program.state.clientZipsPath = tmp.text("client\\Game\\ClientZips.txt");
  downloaded(program, "Ahri3.zip", "the package");
  JobView jobView(program);
  jobView.bind();
  for (Ctl page : {图片框_首页, 图片框_选择英雄, 图片框_设置})
    form.setVisible(page, page == 图片框_设置);

  HANDLE held = CreateFileW(files::toNative(program.state.clientZipsPath).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  form.answers = {true};
  form.raise(超级按钮_恢复默认, form::Event::Click);
  pump::processPendingEvents();  // the question and the message
  CloseHandle(held);

  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0].text,
            gbk("修改失败：无法写入 ClientZips.txt，请关闭游戏，并确认该文件不是只读的。"));
  EXPECT_EQ(files::readAll(program.state.clientZipsPath), applied);
  EXPECT_EQ(files::readAll(tmp.text("Skin\\Ahri3.zip")), "the package");
}

// The list is replaced in place: what the player or the client set on it
// (here: hidden) stays, where a rename would give it the new file's.
TEST(Restore, ReplacingAFileKeepsItsAttributes) {
  test::TempDir tmp;
  const Text list = tmp.text("ClientZips.txt");
  ASSERT_TRUE(files::writeAll(list, "Azir.zip"));
  const std::wstring native = files::toNative(list).wstring();
  ASSERT_TRUE(SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(files::replaceAtomically(list, "Azir.zip\r\nC:\\Skin\\Ahri3.zip"));
  EXPECT_EQ(files::readAll(list), "Azir.zip\r\nC:\\Skin\\Ahri3.zip");
  EXPECT_TRUE(GetFileAttributesW(native.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path())) ++entries;
  EXPECT_EQ(entries, 1u);  // no backup or temporary file left
}

}  // namespace
