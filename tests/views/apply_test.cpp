// Applying a skin and restoring the defaults, over the in-memory form and
// the local service emulator (share service and package host).
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string_view>

#include "base/event_pump.h"
#include "base/failures.h"
#include "base/files.h"
#include "form/memory_form.h"
#include "install/client_zips.h"
#include "install/record.h"
#include "net/deployment.h"
#include "support/disk_calls.h"
#include "support/fixture_emulator.h"
#include "support/list_bytes.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "views/job_view.h"
#include "views/overlay.h"

using namespace pimsor;
using namespace pimsor::design;
using namespace std::chrono_literals;

namespace {

const Text kDone = gbk("修改完成，请进入游戏查看！");
const Text kFailed = gbk("修改失败，请到官群反馈该问题。");
const Text kDownloading = gbk("正在修改，请勿中途关闭软件！");

class Apply : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test::servicePort("share"), 0) << "the emulator is not running";
  }

  Apply() : program(form) {
    program.paths.skinFolder = tmp.text("Skin");
    program.timing = {20, 20, 20};
    tmp.writeFile("client\\Game\\ClientZips.txt", "previous list");
    program.state.clientZipsPath = tmp.text("client\\Game\\ClientZips.txt");
    form.captureImage = {2, 1, {0xFFFFFF, 0x000000}};
    shareBase = "http://127.0.0.1:" + std::to_string(test::servicePort("share")) + "/";
    // Every test process writes the same file: one emulator serves them all.
    files::replaceAtomically(deployment::executableFolder() + "\\deployment.ini",
                             "[deployment]\r\nshare_host=127.0.0.1:" +
                                 std::to_string(test::servicePort("share")) + "\r\n");
    jobView.bind();
    failures::useFile(files::toNative(tmp.text("pimsor.log")));
  }
  ~Apply() override { program.model.endJob(kStopWait); }

  // The state a thumbnail click leaves: a preview and a selected skin.
  void select(const Text& champion, int number) {
    program.state.preview = "splash";
    program.state.selectedSkin = {champion, number};
  }
  void catalogue(const Text& skinId, const Text& shareId, const Text& code) {
    catalogueText += skinId + shareBase + shareId + gbk("访问密码") + code + skinId + "\r\n";
    program.state.skinCatalogue = SkinCatalogue::parse(catalogueText);
  }
  // A package the program downloaded earlier, as its record holds it.
  void downloaded(const Text& name, const Bytes& bytes) {
    tmp.writeFile("Skin\\" + name, bytes);
    Record record = loadRecord(localDisk(), program.paths.skinFolder).value();
    record.addPackage({name, static_cast<int64_t>(bytes.size()), "00"});
    ASSERT_TRUE(saveRecord(localDisk(), program.paths.skinFolder, record));
  }
  // The list as the test found it, then the skins' lines.
  Bytes listOf(const SkinList& skins) {
    return test::listBytes({"previous list"}, skins, program.paths.skinFolder);
  }
  // The buttons take clicks only where the user sees them: "使用皮肤" in
  // the skin view, "删除所有文件" on the settings page.
  void click() {
    showPage(图片框_选择英雄);
    form.setVisible(超级列表框_皮肤, false);
    form.setVisible(图片框_选择皮肤, true);
    form.raise(图形按钮_使用皮肤, form::Event::Click);
  }
  void restoreDefaults(bool answer = true) {
    showPage(图片框_设置);
    form.answers = {answer};
    form.raise(超级按钮_恢复默认, form::Event::Click);
    pump::processPendingEvents();  // the question and the message
  }
  void showPage(Ctl page) {
    for (Ctl p : {图片框_首页, 图片框_选择英雄, 图片框_设置}) form.setVisible(p, p == page);
  }
  Text status() { return form.text(透明标签_百分比); }
  Bytes list() { return files::readAll(program.state.clientZipsPath); }
  // How often the host was asked for a package's bytes.
  size_t packageRequests(const char* name) {
    const Bytes log = files::readAll(test::emulatorFile("log.jsonl"));
    const std::string wanted = std::string("\"path\": \"/files/") + name + "\"";
    size_t count = 0;
    for (size_t at = log.find(wanted); at != Bytes::npos; at = log.find(wanted, at + 1)) ++count;
    return count;
  }
  Text log() { return files::readAll(tmp.text("pimsor.log")); }
  // Handles events until `done` holds; false after `limit`.
  template <typename P>
  bool waitUntil(P done, std::chrono::milliseconds limit = 20s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pump::waitProcessingEvents(20);
    }
    return true;
  }
  // Handles events until the status text is one of the final ones.
  void waitForTheEnd() {
    EXPECT_TRUE(waitUntil([&] { return !program.model.busy() && status() != gbk("请稍等"); }));
    pump::waitProcessingEvents(60);
  }
  // Until the download runs and some of it has arrived.
  void waitForProgress() {
    ASSERT_TRUE(waitUntil(
        [&] { return status() == kDownloading && form.c(进度条_下载进度).progress > 0; }));
  }
  bool partialLeft(const Text& skinId) {
    return files::exists(program.paths.package(*parseSkinId(skinId)) + ".part");
  }

  test::TempDir tmp;
  form::MemoryForm form{mainWindow()};
  Program program;
  JobView jobView{program};
  Text shareBase;
  Text catalogueText;
};

TEST_F(Apply, WithoutAPreviewNothingIsWritten) {
  program.state.selectedSkin = {"Ahri", 3};
  click();
  EXPECT_TRUE(form.visible(图片框_提示框));
  EXPECT_EQ(status(), gbk("不支持该类皮肤，后期将会添加！"));
  EXPECT_EQ(list(), "previous list");
  // The backdrop is the blurred capture.
  EXPECT_EQ(form.picture(图片框_提示框).substr(0, 2), "BM");
}

// A line a client update added outlives an apply and a restore, in place.
TEST_F(Apply, TheClientsOwnLinesOutliveApplyAndRestore) {
  catalogue("Ahri3", "c0ahri3", "ab12");
  tmp.writeFile("Skin\\Ahri3.zip", test::makeZip({{"DATA/Ahri.skn", "already here", true}}));
  downloaded("Garen2.zip", test::makeZip({{"DATA/Garen.skn", "earlier", true}}));
  const std::vector<Text> own{"Aatrox.zip", "Kaisa.zip", "Yasuo.zip"};
  files::writeAll(program.state.clientZipsPath,
                  test::listBytes(own, {{"Garen", 2}}, program.paths.skinFolder));
  select("Ahri", 3);
  click();
  waitForTheEnd();
  EXPECT_EQ(list(), test::listBytes(own, {{"Garen", 2}, {"Ahri", 3}}, program.paths.skinFolder));
  restoreDefaults();
  EXPECT_EQ(list(), test::listBytes(own, {}, program.paths.skinFolder));
}

// A skin for every champion: each 使用皮肤 adds its champion's line or
// replaces it; a package that shares an entry with another champion's
// (case and slashes aside) replaces that one, and the status says so.
TEST_F(Apply, SkinsOfSeveralChampionsAreListedTogetherUnlessTheyOverlap) {
  for (const char* id : {"Garen2", "Annie1", "Ahri3", "Ahri5"}) catalogue(id, "c0none", "ab12");
  tmp.writeFile("Skin\\Garen2.zip", test::makeZip({{"DATA/Characters/Garen/Garen.dds", "g", true},
                                                   {"DATA/Shared/ring.dds", "r", true}}));
  tmp.writeFile("Skin\\Annie1.zip",
                test::makeZip({{"DATA/Characters/Annie/Annie.dds", "a", true}}));
  tmp.writeFile("Skin\\Ahri5.zip", test::makeZip({{"DATA/Characters/Ahri/Ahri.dds", "5", true}}));
  tmp.writeFile("Skin\\Ahri3.zip", test::makeZip({{"data\\characters\\ahri\\ahri.dds", "3", true},
                                                  {"Data\\SHARED\\Ring.dds", "r", true}}));
  auto use = [&](const Text& champion, int number) {
    select(champion, number);
    click();
    waitForTheEnd();
  };
  use("Garen", 2);
  use("Annie", 1);
  EXPECT_EQ(status(), kDone);
  EXPECT_EQ(list(), listOf({{"Garen", 2}, {"Annie", 1}}));
  use("Ahri", 5);
  EXPECT_EQ(list(), listOf({{"Garen", 2}, {"Annie", 1}, {"Ahri", 5}}));
  EXPECT_EQ(status(), kDone);

  use("Ahri", 3);  // overlaps Garen's package, and replaces Ahri's own
  EXPECT_EQ(list(), listOf({{"Annie", 1}, {"Ahri", 3}}));
  EXPECT_EQ(status(), kDone + gbk("\r\n已停用与之冲突的德玛西亚之力皮肤。"));
  EXPECT_EQ(program.state.skinsInUse, (SkinList{{"Annie", 1}, {"Ahri", 3}}));
  EXPECT_TRUE(files::exists(program.paths.package({"Garen", 2})));  // only unlisted

  // A package deleted by hand loses its line at the next write.
  files::removeFile(program.paths.package({"Annie", 1}));
  use("Garen", 2);
  EXPECT_EQ(list(), listOf({{"Garen", 2}}));
  EXPECT_EQ(status(), kDone + gbk("\r\n已停用与之冲突的九尾妖狐皮肤。"));
}

TEST_F(Apply, ADownloadIsListedOnlyOnceComplete) {
  catalogue("Ahri3", "c0ahri3", "ab12");
  select("Ahri", 3);
  click();
  // Started: the list still holds what it held, the package is not there.
  EXPECT_EQ(list(), "previous list");
  EXPECT_FALSE(files::exists(program.paths.package({"Ahri", 3})));
  waitForTheEnd();

  EXPECT_EQ(status(), gbk("修改完成，请进入游戏查看！"));
  EXPECT_TRUE(files::readAll(program.paths.package({"Ahri", 3})) ==
              files::readAll(test::emulatorFile("files/Ahri3.zip")));
  EXPECT_FALSE(files::exists(program.paths.package({"Ahri", 3}) + ".part"));
  EXPECT_EQ(list(), listOf({{"Ahri", 3}}));
  EXPECT_TRUE(files::exists(program.paths.markerFile()));
  EXPECT_TRUE(form.visible(透明标签_关闭));
  EXPECT_FALSE(form.visible(进度条_下载进度));
  EXPECT_FALSE(form.visible(图片框_提示框));  // hidden after the pause
}

// A download is on the disk before it takes its name, and the list after.
TEST_F(Apply, ADownloadIsFlushedBeforeItIsNamedAndListed) {
  catalogue("Ahri3", "c0ahri3", "ab12");
  select("Ahri", 3);
  test::clearDiskCalls();
  click();
  waitForTheEnd();
  ASSERT_EQ(status(), gbk("修改完成，请进入游戏查看！"));
  const std::string package = files::toNative(program.paths.package({"Ahri", 3})).string();
  const std::string zips = files::toNative(program.state.clientZipsPath).string();
  std::vector<std::string> steps;
  for (const test::DiskCall& c : test::diskCalls()) {
    std::string file = std::filesystem::path(c.path).filename().string();
    if (c.call == "fsync" && file == "Ahri3.zip.part") steps.push_back("flush package");
    if (c.call == "rename" && c.to == package) steps.push_back("name package");
    if (c.call == "fsync" && file.rfind("ClientZips.txt.pimsor-", 0) == 0)
      steps.push_back("flush list");
    if (c.call == "rename" && c.to == zips) steps.push_back("name list");
  }
  EXPECT_EQ(steps,
            (std::vector<std::string>{"flush package", "name package", "flush list", "name list"}));
}

TEST_F(Apply, AResolverFailureSaysSo) {
  catalogue("Ahri5", "c0ahri5", "zq9x7");
  select("Ahri", 5);
  click();
  ASSERT_TRUE(waitUntil([&] { return status() == kFailed; }));
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0].text, gbk("失败"));
  EXPECT_TRUE(form.visible(透明标签_关闭));
  EXPECT_TRUE(form.visible(图片框_提示框));
  EXPECT_EQ(list(), "previous list");
  EXPECT_FALSE(files::exists(program.paths.package({"Ahri", 5})));
  // The log names the step; never the access code or a cookie.
  EXPECT_NE(log().find("resolve: download request: no address"), std::string::npos) << log();
  EXPECT_EQ(log().find("zq9x7"), std::string::npos) << log();
  EXPECT_EQ(log().find("session="), std::string::npos) << log();
  EXPECT_EQ(log().find("visitor="), std::string::npos) << log();
}

// The share is resolved and the file probed off the GUI thread: the click
// returns at once, the overlay says "请稍等" with its × at hand, and other
// events are handled meanwhile.
TEST_F(Apply, TheWindowStaysLiveWhileTheShareIsResolved) {
  catalogue("Ahri7", "c0ahri7", "ab12");  // every visit of the share takes 0.7 s
  select("Ahri", 7);
  auto began = std::chrono::steady_clock::now();
  click();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms);
  EXPECT_EQ(status(), gbk("请稍等"));
  EXPECT_TRUE(form.visible(图片框_提示框));
  EXPECT_TRUE(form.visible(透明标签_关闭));
  bool handled = false;
  pump::post([&] { handled = true; });
  pump::waitProcessingEvents(50);
  EXPECT_TRUE(handled);
  EXPECT_EQ(status(), gbk("请稍等"));
  waitForTheEnd();
  EXPECT_EQ(status(), kDone);
  EXPECT_EQ(list(), listOf({{"Ahri", 7}}));
}

// The × during a download stops it, waits for it, deletes the partial file,
// leaves the list and closes the overlay; nothing of it comes back later,
// and the next click downloads again.
TEST_F(Apply, TheCrossCancelsADownload) {
  catalogue("Ahri6", "c0ahri6", "ab12");  // a download that crawls
  catalogue("Ahri3", "c0ahri3", "ab12");
  select("Ahri", 6);
  click();
  waitForProgress();
  EXPECT_TRUE(form.visible(透明标签_关闭));  // the × stays during the download
  EXPECT_TRUE(form.visible(透明标签_已下载));
  EXPECT_TRUE(std::regex_match(utf8(form.text(透明标签_已下载)),
                               std::regex("已下载 [0-9]+\\.[0-9] MB / 5\\.[0-9] MB")))
      << utf8(form.text(透明标签_已下载));
  auto pressed = std::chrono::steady_clock::now();
  form.raise(透明标签_关闭, form::Event::LeftDown);
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, 3s);
  // The overlay says so for a moment, then closes.
  EXPECT_TRUE(form.visible(图片框_提示框));
  EXPECT_EQ(status(), gbk("已取消"));
  EXPECT_FALSE(form.visible(进度条_下载进度));
  EXPECT_FALSE(form.visible(透明标签_已下载));
  pump::waitProcessingEvents(100);
  EXPECT_FALSE(form.visible(图片框_提示框));
  EXPECT_FALSE(program.model.busy());
  EXPECT_FALSE(program.model.downloading());
  EXPECT_FALSE(partialLeft("Ahri6"));
  EXPECT_FALSE(files::exists(program.paths.package({"Ahri", 6})));
  EXPECT_EQ(list(), "previous list");
  // The reports still queued are dropped.
  Text before = status();
  pump::waitProcessingEvents(300);
  EXPECT_EQ(status(), before);
  EXPECT_FALSE(form.visible(图片框_提示框));
  EXPECT_EQ(log().find("download: block"), std::string::npos) << log();  // a cancel is no failure

  select("Ahri", 3);
  click();
  waitForTheEnd();
  EXPECT_EQ(status(), kDone);
  EXPECT_EQ(list(), listOf({{"Ahri", 3}}));
}

// A share service that drips holds 请稍等 no longer than the ×: it ends
// the job at once, and the next 使用皮肤 works.
TEST_F(Apply, TheCrossEndsAJobWhoseShareDripsAndTheNextClickWorks) {
  catalogue("Ahri10", "c0ahri10", "ab12");
  catalogue("Ahri3", "c0ahri3", "ab12");
  select("Ahri", 10);
  click();
  pump::waitProcessingEvents(300);
  auto pressed = std::chrono::steady_clock::now();
  form.raise(透明标签_关闭, form::Event::LeftDown);
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, kCancelWait + 500ms);
  EXPECT_EQ(status(), gbk("已取消"));
  EXPECT_FALSE(program.model.busy());
  select("Ahri", 3);
  click();
  EXPECT_TRUE(program.model.busy());
  waitForTheEnd();
  EXPECT_EQ(status(), kDone);
  EXPECT_FALSE(partialLeft("Ahri10"));
  EXPECT_EQ(list(), listOf({{"Ahri", 3}}));
}

// 删除所有文件 during a download stops the download and waits for it first,
// so the package cannot come back after the restore.
TEST_F(Apply, RestoreDuringADownloadStopsItFirst) {
  catalogue("Ahri6", "c0ahri6", "ab12");
  select("Ahri", 6);
  click();
  waitForProgress();
  restoreDefaults();
  EXPECT_FALSE(program.model.busy());
  EXPECT_EQ(list(), listOf({}));
  EXPECT_FALSE(files::exists(program.paths.skinFolder));
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0].text, gbk("英雄联盟变成了新的一样"));
  pump::waitProcessingEvents(500);
  EXPECT_FALSE(files::exists(program.paths.skinFolder));
  EXPECT_EQ(list(), listOf({}));
}

// What the program does when its window closes during a download: stop,
// wait at most 5 s, delete the partial file, leave the list.
TEST_F(Apply, TheProgramsEndStopsADownload) {
  catalogue("Ahri6", "c0ahri6", "ab12");
  select("Ahri", 6);
  click();
  waitForProgress();
  auto closed = std::chrono::steady_clock::now();
  EXPECT_TRUE(program.model.endJob(kStopWait));
  EXPECT_LT(std::chrono::steady_clock::now() - closed, kStopWait);
  EXPECT_FALSE(program.model.downloading());
  EXPECT_FALSE(partialLeft("Ahri6"));
  EXPECT_EQ(list(), "previous list");
}

// Restore deletes what the program downloaded and made, and leaves what
// the player put in the skin folder, saying so.
TEST_F(Apply, RestoreDeletesTheProgramsFilesAndKeepsThePlayers) {
  downloaded("Ahri3.zip", "x");
  tmp.writeFile("Skin\\Garen2.zip.part", "partial");
  ensureMarkerFile(program.paths);
  tmp.writeFile("Skin\\sub\\deeper\\file", "y");
  tmp.writeFile("outside\\precious", "keep me");
  std::filesystem::create_directory_symlink(tmp.path() / "outside", tmp.path() / "Skin" / "link");
  const Text kept = gbk("已恢复默认。") + program.paths.skinFolder +
                    gbk(" 中有 2 个不是本程序下载的文件，已保留。");
  restoreDefaults();
  EXPECT_EQ(list(), listOf({}));
  EXPECT_FALSE(files::exists(program.paths.package({"Ahri", 3})));
  EXPECT_FALSE(files::exists(program.paths.markerFile()));
  EXPECT_FALSE(files::exists(tmp.text("Skin\\Garen2.zip.part")));
  EXPECT_EQ(files::readAll(tmp.text("Skin\\sub\\deeper\\file")), "y");
  EXPECT_EQ(files::readAll(tmp.text("Skin\\link\\precious")), "keep me");
  ASSERT_EQ(form.messages.size(), 1u);
  EXPECT_EQ(form.messages[0].text, kept);
  EXPECT_EQ(form.messages[0].caption, gbk("提示"));

  // Without them, and again with the folder already gone.
  std::filesystem::remove_all(tmp.path() / "Skin");
  downloaded("Ahri3.zip", "x");
  for (int i = 0; i < 2; ++i) {
    restoreDefaults();
    EXPECT_FALSE(files::exists(program.paths.skinFolder));
    EXPECT_EQ(form.messages.back().text, gbk("英雄联盟变成了新的一样"));
  }
}

TEST(Progress, PositionRoundsToHundredthsThenCuts) {
  struct Case {
    int64_t received, total;
    int position;
  } cases[] = {{49996, 100000, 50}, {49994, 100000, 49}, {0, 100, 0},
               {100, 100, 100},     {1, 3, 33},          {5, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(progressPosition(c.received, c.total), c.position) << c.received << "/" << c.total;
}

}  // namespace

namespace {

TEST(Progress, DownloadedTextInMegabytesWithOneDecimalRoundedDown) {
  constexpr int64_t MB = 1 << 20;
  struct Case {
    int64_t received, total;
    const char* text;
  } cases[] = {
      {MB * 13 / 4, MB * 5, "已下载 3.2 MB / 5.0 MB"},  // 3.25
      {0, 3 * MB + 1000, "已下载 0.0 MB / 3.0 MB"},
      {MB - 1, MB, "已下载 0.9 MB / 1.0 MB"},  // not complete, so not 1.0
      {MB, MB, "已下载 1.0 MB / 1.0 MB"},
      {int64_t{3} << 30, int64_t{3} << 30, "已下载 3072.0 MB / 3072.0 MB"},  // past 32 bits
      {MB / 2, 0, "已下载 0.5 MB"},                                          // size unknown
  };
  for (const Case& c : cases) EXPECT_EQ(utf8(downloadedText(c.received, c.total)), c.text);
}

}  // namespace
