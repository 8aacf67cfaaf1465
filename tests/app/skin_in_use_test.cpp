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
#include "install/apply.h"
#include "install/client_zips.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

using namespace pimsor;
using namespace pimsor::design;
using form::Event;
using namespace std::chrono_literals;

namespace {

// This notice comes with the reuse button; the longer one, asking for a new choice, comes without
// it, as withButton in the start-notice test checks.
const Text kLost = gbk("游戏更新后，九尾妖狐的皮肤已失效。");
const Text kLostChooseAgain = gbk("游戏更新后，九尾妖狐的皮肤已失效，请重新选择。");

class SkinInUse : public ::testing::Test {
 protected:
  // The client folder holds TCLS\Client.exe and the default list of the built-in packages, and
  // ini.ini names that folder but records no skin, so tests comparing ini.ini with configuration
  // see exactly what a run added.
  SkinInUse() : program(form) {
    program.paths.skinFolder = tmp.text("Skin");
    program.timing = {0, 0};
    tmp.writeFile("client\\TCLS\\Client.exe", "MZ");
    tmp.writeFile("client\\Game\\ClientZips.txt", defaultClientZips(builtInClientPackages()));
    configuration = gbk("[英雄联盟目录]\r\n目录=") + tmp.text("client") + "\r\n";
    tmp.writeFile("Skin\\ini.ini", configuration);
    bindShellHandlers(program);
    bindBrowserHandlers(program, "icons");
    installer.bind();
    // Routes the start-up offer to the fixture's ReuseOffer, so its job runs through the same
    // installer that waitForTheJob polls.
    program.steps.offerReuse = [this] { reuseOffer.start(); };
  }
  // Ends any job still running off the GUI thread before the members it uses, from reuseOffer back
  // to tmp, are destroyed.
  ~SkinInUse() override { installer.endJob(kStopWait); }

  // Handles events until `done` holds; false after `limit`.
  template <typename P>
  static bool waitUntil(P done, std::chrono::milliseconds limit = 20s) {
    // Each pass pumps events for up to 10 ms so jobs posting back to the GUI thread can finish;
    // the predicate is tested before the deadline, so one already true passes even with a zero
    // limit.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pump::waitProcessingEvents(10);
    }
    return true;
  }

  Text list() const { return files::readAll(tmp.text("client\\Game\\ClientZips.txt")); }
  void setList(const Text& bytes) { tmp.writeFile("client\\Game\\ClientZips.txt", bytes); }
  Text package(const Text& id) const { return program.paths.package(id); }
  void addSoundPackage(const Text& id) {
    tmp.writeFile("Skin\\" + id + ".zip", test::makeZip({{"DATA/skin.dds", "pixels", true}}));
  }
  void record(const Text& id) {
    tmp.writeFile("Skin\\ini.ini", configuration + gbk("[皮肤]\r\n使用=") + id + "\r\n");
  }
  Text recorded() const {
    return ini::readFileValue(program.paths.iniFile(), gbk("皮肤"), gbk("使用"));
  }
  void start() { onMainWindowCreated(program); }
  // A click that lists a package ends once its check, off the GUI thread,
  // has come back.
  void waitForTheJob() {
    ASSERT_TRUE(waitUntil([&] { return !installer.busy(); }));
  }

  bool noticeShown() const { return form.visible(透明标签_失效提示); }
  Text settingsLine() const { return form.text(透明标签_当前使用); }
  void clickReuse() { form.raise(图形按钮_重新使用, Event::Click); }

  // Declared in the order of their use: program takes form, installer takes program and reuseOffer
  // takes both, so moving one above what it needs would hand it an unbuilt object.
  test::TempDir tmp;
  form::MemoryForm form{mainWindow()};
  Program program;
  Installer installer{program};
  ReuseOffer reuseOffer{program, installer};
  Text configuration;
};

// Read at start from the list as it is; nothing it holds is an error.
TEST_F(SkinInUse, TheListNamesTheSkinInUseOrTheDefaultLook) {
  // Every case gets a fresh form and Program whose skin folder is C:\Skin, so package lines naming
  // that folder fall in it; only showSkinInUse runs, with no handlers bound.
  const Text defaults = defaultClientZips(builtInClientPackages());
  const Text ahri3 = "C:\\Skin\\Ahri3.zip";
  struct Case {
    const char* name;
    std::optional<Text> list;  // none: no file
    std::optional<SkinChoice> inUse;
  };
  // Per these cases, matching ignores case, skin 0 counts as the default look, a package naming no
  // known skin gives none, and the client's own lines around a package do not hide it.
  const Case cases[] = {
      {"applied form", appliedClientZips(builtInClientPackages(), ahri3), SkinChoice{"Ahri", 3}},
      {"default form", defaults, std::nullopt},
      {"the client's own lines and a package",
       Text("Patch.zip\r\nAatrox.zip\r\nC:\\Skin\\Garen12.zip\r\nYasuo.zip"),
       SkinChoice{"Garen", 12}},
      {"lower case", defaults + "\r\nc:\\skin\\ahri3.ZIP", SkinChoice{"Ahri", 3}},
      {"a package of no skin", defaults + "\r\nC:\\Skin\\Nobody3.zip", std::nullopt},
      {"skin 0", defaults + "\r\nC:\\Skin\\Ahri0.zip", std::nullopt},
      {"garbage", Text("\x01\xFF\xFE garbage\r\n\r\nC:\\Skin\\\r\nAhri3"), std::nullopt},
      {"empty file", Text(), std::nullopt},
      {"missing file", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed first, so the missing-file case finds no list at all.
    files::removeFile(tmp.text("client\\Game\\ClientZips.txt"));
    if (c.list) setList(*c.list);
    form::MemoryForm f(mainWindow());
    Program p(f);
    p.paths.skinFolder = "C:\\Skin";
    p.state.clientZipsPath = tmp.text("client\\Game\\ClientZips.txt");
    showSkinInUse(p);
    EXPECT_EQ(p.state.skinInUse, c.inUse);
    // The settings line starts with the default text exactly when no skin is in use.
    EXPECT_EQ(f.text(透明标签_当前使用).starts_with(gbk("当前使用：默认皮肤")), !c.inUse);
    EXPECT_TRUE(f.messages.empty());
  }
}

TEST_F(SkinInUse, AfterAnUpdateOneClickListsTheRecordedPackageAgain) {
  // The record names Ahri3 and its package exists while the list is the default one, as after a
  // game update rewrote it.
  record("Ahri3");
  addSoundPackage("Ahri3");
  start();

  ASSERT_TRUE(waitUntil([&] { return noticeShown(); }));
  EXPECT_EQ(form.text(透明标签_失效提示), kLost);
  EXPECT_FALSE(form.visible(编辑框_广告位));
  EXPECT_EQ(settingsLine(), gbk("当前使用：默认皮肤"));

  // The click lists the recorded package again off the GUI thread; afterwards the tip box hides on
  // its own, so that is waited for too.
  clickReuse();
  waitForTheJob();
  EXPECT_EQ(list(), appliedClientZips(builtInClientPackages(), package("Ahri3")));
  EXPECT_EQ(form.text(透明标签_百分比), gbk("修改完成，请进入游戏查看！"));
  EXPECT_TRUE(waitUntil([&] { return !form.visible(图片框_提示框); }));
  EXPECT_FALSE(noticeShown());
  EXPECT_FALSE(form.visible(图形按钮_重新使用));
  EXPECT_TRUE(form.visible(编辑框_广告位));
  // Skin numbers count from 0, so Ahri3 is shown as the fourth skin.
  EXPECT_EQ(settingsLine(), gbk("当前使用：九尾妖狐 第 4 个皮肤"));
  EXPECT_EQ(recorded(), "Ahri3");
}

// A package deleted after start: nothing to list, so the notice asks the
// player to choose again, the button goes and the list stays.
TEST_F(SkinInUse, ReuseOfAPackageGoneSinceStartAsksToChooseAgain) {
  record("Ahri3");
  addSoundPackage("Ahri3");
  start();
  // The button appears only once the package check at start has come back, so the package is
  // removed after that.
  ASSERT_TRUE(waitUntil([&] { return form.visible(图形按钮_重新使用); }));
  const Text before = list();
  files::removeFile(package("Ahri3"));

  clickReuse();
  waitForTheJob();
  EXPECT_EQ(form.text(透明标签_失效提示), kLostChooseAgain);
  EXPECT_TRUE(noticeShown());
  EXPECT_FALSE(form.visible(图形按钮_重新使用));
  EXPECT_FALSE(form.enabled(图片框_更新文档背景1));
  EXPECT_FALSE(form.visible(图片框_提示框));
  // A reuse with nothing to list leaves the list byte for byte and keeps the record.
  EXPECT_EQ(list(), before);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case wipes the skin folder, rewrites ini.ini with no record and builds its own form,
    // Program, Installer and ReuseOffer on the same paths, so nothing carries over between cases.
    files::removeTree(program.paths.skinFolder);
    tmp.writeFile("Skin\\ini.ini", configuration);
    if (c.recordedId) record(c.recordedId);
    if (c.packageBytes && std::string(c.packageBytes) == "sound")
      addSoundPackage("Ahri3");
    else if (c.packageBytes)
      tmp.writeFile("Skin\\Ahri3.zip", c.packageBytes);
    setList(c.listed ? appliedClientZips(builtInClientPackages(), package("Ahri3"))
                     : defaultClientZips(builtInClientPackages()));

    form::MemoryForm f(mainWindow());
    Program p(f);
    p.paths = program.paths;
    bindShellHandlers(p);
    Installer installer(p);
    ReuseOffer offer(p, installer);
    p.steps.offerReuse = [&] { offer.start(); };
    onMainWindowCreated(p);

    bool shown = !c.notice.empty();
    // Only an offer checks the package, off the GUI thread.
    if (shown) {
      EXPECT_TRUE(waitUntil([&] { return f.visible(透明标签_失效提示); }));
    }
    // Only a package that checks out earns the button; a missing or damaged one gets the
    // choose-again text alone.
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
  // With nothing recorded yet, start leaves ini.ini as written.
  EXPECT_EQ(files::readAll(program.paths.iniFile()), configuration);

  // 使用皮肤 on a package already there.
  auto useSkin = [&](int number) {
    SkinChoice skin{"Ahri", number};
    // The catalogue text names the skin's id, so the use click finds an entry for the selected
    // skin; the form is put into the champion view before the click.
    program.state.skinCatalogue =
        skin.id() + "http://share/x" + gbk("访问密码") + "code" + skin.id();
    program.state.selectedSkin = skin;
    form.setVisible(图片框_首页, false);
    form.setVisible(图片框_选择英雄, true);
    form.setVisible(超级列表框_皮肤, false);
    form.setPicture(图片框_浏览大皮肤, "splash");
    form.raise(图形按钮_使用皮肤, Event::Click);
    waitForTheJob();
  };
  useSkin(3);
  EXPECT_EQ(list(), appliedClientZips(builtInClientPackages(), package("Ahri3")));
  EXPECT_EQ(recorded(), "Ahri3");
  EXPECT_EQ(files::readAll(program.paths.iniFile()),
            configuration + gbk("[皮肤]\r\n使用=Ahri3\r\n"));
  EXPECT_EQ(settingsLine(), gbk("当前使用：九尾妖狐 第 4 个皮肤"));

  // Skin 0 is the default look: the key is cleared, the folder stays.
  useSkin(0);
  EXPECT_EQ(list(), defaultClientZips(builtInClientPackages()));
  // Skin 0 empties the key but keeps the section, so ini.ini ends with an empty 使用= line.
  EXPECT_EQ(recorded(), "");
  EXPECT_EQ(files::readAll(program.paths.iniFile()), configuration + gbk("[皮肤]\r\n使用=\r\n"));
  EXPECT_EQ(settingsLine(), gbk("当前使用：默认皮肤"));

  // 删除所有文件 clears it too, and takes ini.ini with the folder.
  useSkin(3);
  form.setVisible(图片框_选择英雄, false);
  form.setVisible(图片框_设置, true);
  // Queues a yes for the question the 恢复默认 click asks.
  form.answers = {true};
  form.raise(超级按钮_恢复默认, Event::Click);
  EXPECT_EQ(list(), defaultClientZips(builtInClientPackages()));
  EXPECT_EQ(recorded(), "");
  EXPECT_EQ(settingsLine(), gbk("当前使用：默认皮肤"));
}

TEST_F(SkinInUse, TheMarkStandsOnTheThumbnailOfTheSkinInUseOnItsPage) {
  const Text pictures = "client\\Air\\assets\\images\\champions\\";
  // Portraits and splashes for Ahri skins 0 to 9 and Annie's default portrait give the skin view
  // pages to turn.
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
  // 0 means the mark is hidden; -1 means it shows but lines up with no thumbnail, so it fails
  // every expectation.
  auto markUnder = [&]() -> int {
    if (!form.visible(标签_使用中)) return 0;
    for (int k = 1; k <= 7; ++k)
      if (form.left(thumbnail(k)) == form.left(标签_使用中)) return k;
    return -1;
  };

  setList(appliedClientZips(builtInClientPackages(), package("Ahri3")));
  start();
  EXPECT_EQ(settingsLine(), gbk("当前使用：九尾妖狐 第 4 个皮肤"));
  open(3);  // 九尾妖狐
  // Thumbnails run seven a page from skin 0, so skin n sits at slot n % 7 + 1 on page n / 7 + 1:
  // skin 3 at slot 4 of page 1, skin 8 at slot 2 of page 2.
  EXPECT_EQ(markUnder(), 4);
  // The in-use mark and the current-selection label stand over different thumbnails here.
  EXPECT_NE(form.left(标签_当前选择), form.left(标签_使用中));
  form.raise(图形按钮_下一页, Event::Click);
  EXPECT_EQ(markUnder(), 0);
  form.raise(图形按钮_上一页, Event::Click);
  EXPECT_EQ(markUnder(), 4);
  open(7);  // 黑暗之女
  EXPECT_EQ(markUnder(), 0);

  // Skin 8 lies on the second page; the list is read again after a write.
  addSoundPackage("Ahri8");
  // A catalogue naming Ahri8, so the use click for skin 8 finds its entry.
  program.state.skinCatalogue = "Ahri8x" + gbk("访问密码") + "yAhri8";
  open(3);
  form.raise(图形按钮_下一页, Event::Click);
  // LeftUp on thumbnail 2 of the second page selects skin 8 before the use click.
  form.raise(thumbnail(2), Event::LeftUp);
  form.raise(图形按钮_使用皮肤, Event::Click);
  waitForTheJob();
  EXPECT_EQ(list(), appliedClientZips(builtInClientPackages(), package("Ahri8")));
  EXPECT_EQ(markUnder(), 2);
  EXPECT_EQ(settingsLine(), gbk("当前使用：九尾妖狐 第 9 个皮肤"));
}

}  // namespace
