// The skin in use, over the in-memory form: read from the client's list,
// shown in the skin view and on the settings page, recorded in ini.ini
// when applied, and offered again after a game update rewrote the list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/shell.h"
#include "base/event_pump.h"
#include "base/files.h"
#include "base/ini.h"
#include "browser/browser.h"
#include "form/memory_form.h"
#include "install/client_zips.h"
#include "install/record.h"
#include "support/list_bytes.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "views/job_view.h"

using namespace pimsor;
using namespace pimsor::design;
using form::Event;
using namespace std::chrono_literals;

namespace {

const Text kLost = gbk("游戏更新后，九尾妖狐的皮肤已失效。");
const Text kLostChooseAgain = gbk("游戏更新后，九尾妖狐的皮肤已失效，请重新选择。");

class SkinInUse : public ::testing::Test {
 protected:
  SkinInUse() : program(form) {
    program.paths.skinFolder = tmp.text("Skin");
    program.timing = {0, 0};
    tmp.writeFile("client\\TCLS\\Client.exe", "MZ");
    tmp.writeFile("client\\Game\\ClientZips.txt", listOf({}));
    configuration = gbk("[英雄联盟目录]\r\n目录=") + tmp.text("client") + "\r\n";
    tmp.writeFile("Skin\\ini.ini", configuration);
    bindShellHandlers(program);
    bindBrowserHandlers(program, "icons");
    jobView.bind();
    program.steps.offerReuse = [this] { program.model.checkLostSkins(); };
  }
  ~SkinInUse() override { program.model.endJob(kStopWait); }

  // Handles events until `done` holds; false after `limit`.
  template <typename P>
  static bool waitUntil(P done, std::chrono::milliseconds limit = 20s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pump::waitProcessingEvents(10);
    }
    return true;
  }

  Text list() const { return files::readAll(tmp.text("client\\Game\\ClientZips.txt")); }
  void setList(const Text& bytes) { tmp.writeFile("client\\Game\\ClientZips.txt", bytes); }
  // The client's 33 packages, then the skins' lines.
  Bytes listOf(const SkinList& skins) const {
    return test::listBytes(builtInClientPackages(), skins, program.paths.skinFolder);
  }
  // Each package holds an entry of its own, so that none overlaps another.
  void addSoundPackage(const Text& id) {
    tmp.writeFile("Skin\\" + id + ".zip",
                  test::makeZip({{"DATA/" + id + "/skin.dds", "pixels", true}}));
  }
  void record(const Text& id) {
    tmp.writeFile("Skin\\ini.ini", configuration + gbk("[皮肤]\r\n使用=") + id + "\r\n");
  }
  // A list as the lists of these tests write it, naming C:\Skin.
  Text inSkinFolder(Text list) const {
    const Text folder = "C:\\Skin\\";
    for (size_t at = 0; (at = list.find(folder, at)) != Text::npos;
         at += program.paths.skinFolder.size() + 1)
      list.replace(at, folder.size() - 1, program.paths.skinFolder);
    return list;
  }
  Text recorded() const {
    return ini::readFileValue(program.paths.iniFile(), gbk("皮肤"), gbk("使用"));
  }
  void start() { onMainWindowCreated(program); }
  // A click that lists a package ends once its check, off the GUI thread,
  // has come back.
  void waitForTheJob() {
    ASSERT_TRUE(waitUntil([&] { return !program.model.busy(); }));
  }

  bool noticeShown() const { return form.visible(透明标签_失效提示); }
  Text settingsLine() const { return form.text(透明标签_当前使用); }
  void clickReuse() { form.raise(图形按钮_重新使用, Event::Click); }

  test::TempDir tmp;
  form::MemoryForm form{mainWindow()};
  Program program;
  JobView jobView{program};
  Text configuration;
};

// Read at start from the list as it is; nothing it holds is an error.
TEST_F(SkinInUse, TheListNamesTheSkinInUseOrTheDefaultLook) {
  const Text defaults = listOf({});
  for (const char* id : {"Ahri3", "Garen12", "Annie2", "Ahri0"}) addSoundPackage(id);
  // The lists name the skin folder as C:\Skin; the test's folder stands in.
  const Text ahri3 = "C:\\Skin\\Ahri3.zip";
  struct Case {
    const char* name;
    std::optional<Text> list;  // none: no file
    SkinList inUse;
  };
  const Case cases[] = {
      {"applied form", defaults + "\r\n" + ahri3, {{"Ahri", 3}}},
      {"default form", defaults, {}},
      {"the client's own lines and a package",
       Text("Patch.zip\r\nAatrox.zip\r\nC:\\Skin\\Garen12.zip\r\nYasuo.zip"),
       {{"Garen", 12}}},
      {"several",
       defaults + "\r\n" + ahri3 + "\r\nC:\\Skin\\Annie2.zip",
       {{"Ahri", 3}, {"Annie", 2}}},
      {"lower case", defaults + "\r\nC:\\Skin\\ahri3.ZIP", {{"Ahri", 3}}},
      {"a package deleted by hand", defaults + "\r\nC:\\Skin\\Garen2.zip", {}},
      {"a package of no skin", defaults + "\r\nC:\\Skin\\Nobody3.zip", {}},
      {"skin 0", defaults + "\r\nC:\\Skin\\Ahri0.zip", {}},
      {"garbage", Text("\x01\xFF\xFE garbage\r\n\r\nC:\\Skin\\\r\nAhri3"), {}},
      {"empty file", Text(), {}},
      {"missing file", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files::removeFile(tmp.text("client\\Game\\ClientZips.txt"));
    // Each case starts from a skin folder an older version left: no record.
    files::removeFile(recordFile(program.paths.skinFolder));
    if (c.list) setList(inSkinFolder(*c.list));
    form::MemoryForm f(mainWindow());
    Program p(f);
    p.paths = program.paths;
    p.state.clientZipsPath = tmp.text("client\\Game\\ClientZips.txt");
    bindShellHandlers(p);
    p.model.readSkinsInUse();
    EXPECT_EQ(p.state.skinsInUse, c.inUse);
    EXPECT_EQ(f.text(透明标签_当前使用).starts_with(gbk("当前使用：默认皮肤")), c.inUse.empty());
    EXPECT_TRUE(f.messages.empty());
  }
}

TEST_F(SkinInUse, AfterAnUpdateOneClickListsTheRecordedPackagesAgain) {
  record("Ahri3,Annie2");
  addSoundPackage("Ahri3");
  addSoundPackage("Annie2");
  start();

  ASSERT_TRUE(waitUntil([&] { return noticeShown(); }));
  EXPECT_EQ(form.text(透明标签_失效提示), gbk("游戏更新后，九尾妖狐等 2 个英雄的皮肤已失效。"));
  EXPECT_FALSE(form.visible(编辑框_广告位));
  EXPECT_EQ(settingsLine(), gbk("当前使用：默认皮肤"));

  clickReuse();
  waitForTheJob();
  EXPECT_EQ(list(), listOf({{"Ahri", 3}, {"Annie", 2}}));
  EXPECT_EQ(form.text(透明标签_百分比), gbk("修改完成，请进入游戏查看！"));
  EXPECT_TRUE(waitUntil([&] { return !form.visible(图片框_提示框); }));
  EXPECT_FALSE(noticeShown());
  EXPECT_FALSE(form.visible(图形按钮_重新使用));
  EXPECT_TRUE(form.visible(编辑框_广告位));
  EXPECT_EQ(settingsLine(), gbk("当前使用：九尾妖狐 第 4 个皮肤、黑暗之女 第 3 个皮肤"));
  EXPECT_EQ(recorded(), "Ahri3,Annie2");
}

// A package gone since the check at start is left out and named.
TEST_F(SkinInUse, ReuseLeavesOutAndNamesAPackageGoneMeanwhile) {
  record("Ahri3,Garen2");
  addSoundPackage("Ahri3");
  addSoundPackage("Garen2");
  start();
  ASSERT_TRUE(waitUntil([&] { return form.visible(图形按钮_重新使用); }));
  files::removeFile(program.paths.package({"Garen", 2}));
  clickReuse();
  waitForTheJob();
  EXPECT_EQ(list(), listOf({{"Ahri", 3}}));
  EXPECT_EQ(form.text(透明标签_百分比),
            gbk("修改完成，请进入游戏查看！\r\n德玛西亚之力的皮肤包已不可用，请重新选择。"));
  EXPECT_EQ(recorded(), "Ahri3");
}

// With nothing left to list again, the notice asks for a new choice, the
// button goes and the list stays.
TEST_F(SkinInUse, ReuseWithEveryPackageGoneAsksForANewChoice) {
  record("Ahri3");
  addSoundPackage("Ahri3");
  start();
  ASSERT_TRUE(waitUntil([&] { return form.visible(图形按钮_重新使用); }));
  const Text before = list();
  files::removeFile(program.paths.package({"Ahri", 3}));
  clickReuse();
  waitForTheJob();
  EXPECT_EQ(list(), before);
  EXPECT_EQ(form.text(透明标签_百分比), gbk("九尾妖狐的皮肤包已不可用，请重新选择。"));
  EXPECT_EQ(form.text(透明标签_失效提示), kLostChooseAgain);
  EXPECT_TRUE(noticeShown());
  EXPECT_FALSE(form.visible(图形按钮_重新使用));
  EXPECT_FALSE(form.enabled(图片框_更新文档背景1));
  EXPECT_EQ(recorded(), "Ahri3");
  EXPECT_TRUE(form.messages.empty());
}

TEST_F(SkinInUse, TheNoticeAtStartFollowsTheRecordThePackageAndTheList) {
  struct Case {
    const char* name;
    const char* recordedId;    // nullptr: no record
    const char* packageBytes;  // nullptr: none; "sound": a good archive
    bool listed;
    Text notice;  // empty: none
  };
  const Case cases[] = {
      {"undone by an update", "Ahri3", "sound", false, kLost},
      {"recorded in another case", "ahri3", "sound", false, kLost},
      {"package gone", "Ahri3", nullptr, false, kLostChooseAgain},
      {"package damaged", "Ahri3", "PK\x03\x04 cut short", false, kLostChooseAgain},
      {"still listed", "Ahri3", "sound", true, ""},
      {"nothing recorded", nullptr, "sound", false, ""},
      {"cleared", "", "sound", false, ""},
      {"no skin of ours", "Nobody3", "sound", false, ""},
      {"one of two listed still", "Garen2,Ahri3", "sound", false, kLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files::removeTree(program.paths.skinFolder);
    tmp.writeFile("Skin\\ini.ini", configuration);
    if (c.recordedId) record(c.recordedId);
    if (c.packageBytes && std::string(c.packageBytes) == "sound")
      addSoundPackage("Ahri3");
    else if (c.packageBytes)
      tmp.writeFile("Skin\\Ahri3.zip", c.packageBytes);
    addSoundPackage("Garen2");
    setList(listOf(c.listed ? SkinList{{"Garen", 2}, {"Ahri", 3}} : SkinList{{"Garen", 2}}));

    form::MemoryForm f(mainWindow());
    Program p(f);
    p.paths = program.paths;
    bindShellHandlers(p);
    JobView jobView(p);
    jobView.bind();
    p.steps.offerReuse = [&] { p.model.checkLostSkins(); };
    onMainWindowCreated(p);

    bool shown = !c.notice.empty();
    // Only an offer checks the package, off the GUI thread.
    if (shown) {
      EXPECT_TRUE(waitUntil([&] { return f.visible(透明标签_失效提示); }));
    }
    bool withButton = c.notice == kLost;
    EXPECT_EQ(f.visible(透明标签_失效提示), shown);
    if (shown) {
      EXPECT_EQ(f.text(透明标签_失效提示), c.notice);
    }
    EXPECT_EQ(f.visible(编辑框_广告位), !shown);
    EXPECT_EQ(f.visible(图形按钮_重新使用), withButton);
    // The panel takes input only for the button: the advert box never does.
    EXPECT_EQ(f.enabled(图片框_更新文档背景1), withButton);
  }
}

TEST_F(SkinInUse, TheRecordFollowsEveryWriteOfTheListAndKeepsTheFolder) {
  addSoundPackage("Ahri3");
  start();
  EXPECT_EQ(files::readAll(program.paths.iniFile()), configuration);

  // 使用皮肤 on a package already there.
  for (const char* id : {"Garen2", "Annie1", "Zed1"}) addSoundPackage(id);
  auto useSkin = [&](const SkinChoice& skin) {
    program.state.skinCatalogue =
        SkinCatalogue::parse(skin.id() + "http://share/x" + gbk("访问密码") + "code" + skin.id());
    program.state.selectedSkin = skin;
    form.setVisible(图片框_首页, false);
    form.setVisible(图片框_选择英雄, true);
    form.setVisible(超级列表框_皮肤, false);
    program.state.preview = "splash";
    form.raise(图形按钮_使用皮肤, Event::Click);
    waitForTheJob();
  };
  useSkin({"Ahri", 3});
  EXPECT_EQ(list(), listOf({{"Ahri", 3}}));
  EXPECT_EQ(recorded(), "Ahri3");
  EXPECT_EQ(files::readAll(program.paths.iniFile()),
            configuration + gbk("[皮肤]\r\n使用=Ahri3\r\n"));
  EXPECT_EQ(settingsLine(), gbk("当前使用：九尾妖狐 第 4 个皮肤"));

  // Skins of other champions join it; more than three are counted.
  for (SkinChoice skin : {SkinChoice{"Garen", 2}, {"Annie", 1}, {"Zed", 1}}) useSkin(skin);
  EXPECT_EQ(recorded(), "Ahri3,Garen2,Annie1,Zed1");
  EXPECT_EQ(settingsLine(), gbk("当前使用：九尾妖狐 第 4 个皮肤、德玛西亚之力 第 3 个皮肤、"
                                "黑暗之女 第 2 个皮肤等 4 个英雄的皮肤"));

  // A champion's skin 0 removes that champion's line alone; the folder stays.
  useSkin({"Garen", 0});
  useSkin({"Annie", 0});
  useSkin({"Zed", 0});
  EXPECT_EQ(list(), listOf({{"Ahri", 3}}));
  useSkin({"Ahri", 0});
  EXPECT_EQ(list(), listOf({}));
  EXPECT_EQ(recorded(), "");
  EXPECT_EQ(files::readAll(program.paths.iniFile()), configuration + gbk("[皮肤]\r\n使用=\r\n"));
  EXPECT_EQ(settingsLine(), gbk("当前使用：默认皮肤"));
  EXPECT_TRUE(files::exists(program.paths.package({"Ahri", 3})));

  // 删除所有文件 clears it too, and takes ini.ini with the folder.
  useSkin({"Ahri", 3});
  form.setVisible(图片框_选择英雄, false);
  form.setVisible(图片框_设置, true);
  form.answers = {true};
  form.raise(超级按钮_恢复默认, Event::Click);
  pump::processPendingEvents();  // the question and the message
  EXPECT_EQ(list(), listOf({}));
  EXPECT_EQ(recorded(), "");
  EXPECT_EQ(settingsLine(), gbk("当前使用：默认皮肤"));
}

TEST_F(SkinInUse, TheMarkStandsOnTheThumbnailOfTheSkinInUseOnItsPage) {
  const Text pictures = "client\\Air\\assets\\images\\champions\\";
  for (int n = 0; n < 10; ++n) {
    tmp.writeFile(pictures + "Ahri_" + std::to_string(n) + ".jpg", "portrait");
    tmp.writeFile(pictures + "Ahri_Splash_" + std::to_string(n) + ".jpg", "splash");
  }
  tmp.writeFile(pictures + "Annie_0.jpg", "portrait");
  auto open = [&](int index) {
    showChampionPage(program);
    form.setFocus(超级列表框_皮肤);
    form.selectItem(超级列表框_皮肤, index);
    form.pressEnter();
  };
  auto markUnder = [&]() -> int {
    if (!form.visible(标签_使用中)) return 0;
    for (int k = 1; k <= 7; ++k)
      if (form.left(thumbnail(k)) == form.left(标签_使用中)) return k;
    return -1;
  };

  addSoundPackage("Ahri3");
  setList(listOf({{"Ahri", 3}}));
  start();
  EXPECT_EQ(settingsLine(), gbk("当前使用：九尾妖狐 第 4 个皮肤"));
  open(3);  // 九尾妖狐
  EXPECT_EQ(markUnder(), 4);
  EXPECT_NE(form.left(标签_当前选择), form.left(标签_使用中));
  form.raise(图形按钮_下一页, Event::Click);
  EXPECT_EQ(markUnder(), 0);
  form.raise(图形按钮_上一页, Event::Click);
  EXPECT_EQ(markUnder(), 4);
  open(7);  // 黑暗之女
  EXPECT_EQ(markUnder(), 0);

  // Skin 8 lies on the second page; the list is read again after a write.
  addSoundPackage("Ahri8");
  program.state.skinCatalogue = SkinCatalogue::parse("Ahri8x" + gbk("访问密码") + "yAhri8");
  open(3);
  form.raise(图形按钮_下一页, Event::Click);
  form.raise(thumbnail(2), Event::LeftUp);
  form.raise(图形按钮_使用皮肤, Event::Click);
  waitForTheJob();
  EXPECT_EQ(list(), listOf({{"Ahri", 8}}));
  EXPECT_EQ(markUnder(), 2);
  EXPECT_EQ(settingsLine(), gbk("当前使用：九尾妖狐 第 9 个皮肤"));

  // Each champion's view marks its own skin.
  tmp.writeFile(pictures + "Annie_1.jpg", "portrait");
  tmp.writeFile(pictures + "Annie_Splash_1.jpg", "splash");
  addSoundPackage("Annie1");
  program.state.skinCatalogue = SkinCatalogue::parse("Annie1x" + gbk("访问密码") + "yAnnie1");
  open(7);
  form.raise(thumbnail(2), Event::LeftUp);
  form.raise(图形按钮_使用皮肤, Event::Click);
  waitForTheJob();
  EXPECT_EQ(list(), listOf({{"Ahri", 8}, {"Annie", 1}}));
  EXPECT_EQ(markUnder(), 2);
  open(3);
  form.raise(图形按钮_下一页, Event::Click);
  EXPECT_EQ(markUnder(), 2);
}

}  // namespace
