#include <gtest/gtest.h>

#include "app/shell.h"
#include "base/failures.h"
#include "base/files.h"
#include "base/ini.h"
#include "form/memory_form.h"
#include "program/memory_machine.h"
#include "support/temp_dir.h"

using namespace pimsor;
using namespace pimsor::design;

namespace {

class Shell : public ::testing::Test {
 protected:
  Shell() : program(form) {
    program.paths.skinFolder = tmp.text("Skin");
    // Crash reports lie beside the failure log.
    failures::useFile(files::toNative(tmp.text(gbk("日志\\pimsor.log"))));
    bindShellHandlers(program);
  }
  Text makeClient(const Text& name) {
    tmp.writeFile(name + "\\TCLS\\Client.exe", "MZ");
    return tmp.text(name);
  }
  Text storedDirectory() {
    return ini::readFileValue(program.paths.iniFile(), gbk("英雄联盟目录"), gbk("目录"));
  }

  test::TempDir tmp;
  form::MemoryForm form{mainWindow()};
  Program program;
};

TEST_F(Shell, FirstStartAcceptsAClientFolderAndRevealsTheWindow) {
  Text client = makeClient(gbk("英雄联盟"));
  form.folderAnswers = {client};
  onMainWindowCreated(program);

  ASSERT_EQ(form.folderPrompts.size(), 1u);
  EXPECT_EQ(form.folderPrompts[0], gbk("请选择英雄联盟目录，例如：X:\\英雄联盟"));
  EXPECT_EQ(files::readAll(program.paths.markerFile()), "7");
  EXPECT_EQ(storedDirectory(), client);
  EXPECT_EQ(files::readAll(program.paths.iniFile()),
            gbk("[英雄联盟目录]\r\n目录=") + client + "\r\n");
  EXPECT_EQ(form.text(编辑框_路径选择), client);
  EXPECT_EQ(program.state.clientZipsPath, client + "\\Game\\ClientZips.txt");
  EXPECT_TRUE(form.windowVisible());
  EXPECT_FALSE(form.destroyRequested());

  // The next start asks nothing and reads the same directory.
  form::MemoryForm again(mainWindow());
  Program second(again);
  bindShellHandlers(second);
  second.paths = program.paths;
  onMainWindowCreated(second);
  EXPECT_TRUE(again.folderPrompts.empty());
  EXPECT_EQ(again.text(编辑框_路径选择), client);
}

// After a crash the next start that shows the window tells where the
// report lies, once per report.
TEST_F(Shell, ANewCrashReportIsToldOnceTheWindowIsShown) {
  Text client = makeClient("client");
  form.folderAnswers = {client};
  onMainWindowCreated(program);
  ASSERT_TRUE(form.messages.empty());
  // What a start shows; `shown` false: the version gate ends it unshown.
  auto start = [&](bool shown) {
    form::MemoryForm f(mainWindow());
    Program p(f);
    bindShellHandlers(p);
    p.paths = program.paths;
    if (!shown) p.steps.loadAnnouncement = [](Program& q) { q.form.requestDestroy(); };
    onMainWindowCreated(p);
    return f.messages;
  };
  const auto folder = (tmp.path() / "日志").u8string();
  const Text told = gbk("上次程序意外退出，错误报告已保存在：" +
                        std::string(folder.begin(), folder.end()) + "。反馈问题时请附上该文件。");

  tmp.writeFile(gbk("日志\\crash-000007.dmp"), "MDMP");
  tmp.writeFile(gbk("日志\\crash-notes.dmp"), "not a report");  // no report's name
  struct Step {
    const char* what;
    const char* newFile;  // written into the folder before the start
    bool shown;
    bool tells;
  } steps[] = {
      {"unshown window", nullptr, false, false},
      {"first start after the crash", nullptr, true, true},
      {"the same report again", nullptr, true, false},
      {"an older report appears", "crash-000006.dmp", true, false},
      {"a non-report name sorts later", "crash-999999.dmp.tmp", true, false},
      {"a report named by a clock", "crash-20991231-235959.dmp", true, false},
      {"a newer crash", "crash-000008.dmp", true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.newFile) tmp.writeFile(gbk("日志\\") + step.newFile, "MDMP");
    auto messages = start(step.shown);
    if (!step.tells) {
      EXPECT_TRUE(messages.empty());
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, told);
    EXPECT_EQ(messages[0].caption, gbk("提示"));
  }
}

// A pick that holds no game asks again; only a cancel ends the program.
TEST_F(Shell, FirstStartAsksAgainAfterAWrongPickAndEndsOnACancel) {
  for (Text wrong : {tmp.text("nothing-here"), Text()}) {
    form::MemoryForm f(mainWindow());
    Program p(f);
    bindShellHandlers(p);
    p.paths = program.paths;
    f.folderAnswers = {wrong, Text()};
    onMainWindowCreated(p);
    const size_t asked = wrong.empty() ? 1 : 2;
    EXPECT_EQ(f.folderPrompts.size(), asked);
    ASSERT_EQ(f.messages.size(), asked);
    for (const auto& message : f.messages) {
      EXPECT_EQ(message.text, gbk("目录选择错误！"));
      EXPECT_EQ(message.caption, gbk("提示："));
    }
    EXPECT_TRUE(f.destroyRequested());
    EXPECT_FALSE(f.windowVisible());
    // The marker is written whatever the choice; the configuration is not.
    EXPECT_TRUE(files::exists(p.paths.markerFile()));
    EXPECT_FALSE(files::exists(p.paths.iniFile()));
  }
}

TEST_F(Shell, ADriveRootIsStoredAsChosenAndKeepsTheDoubledBackslash) {
  Text root = makeClient("D") + "\\";
  form.folderAnswers = {root};
  onMainWindowCreated(program);
  EXPECT_EQ(storedDirectory(), root);
  EXPECT_EQ(program.state.clientZipsPath, root + "\\Game\\ClientZips.txt");
}

TEST_F(Shell, ADeletedConfigurationAsksAgain) {
  Text client = makeClient("client");
  form.folderAnswers = {client};
  onMainWindowCreated(program);
  files::removeFile(program.paths.iniFile());

  form::MemoryForm f(mainWindow());
  Program p(f);
  bindShellHandlers(p);
  p.paths = program.paths;
  f.folderAnswers = {client};
  onMainWindowCreated(p);
  EXPECT_EQ(f.folderPrompts.size(), 1u);
  EXPECT_EQ(p.state.clientZipsPath, client + "\\Game\\ClientZips.txt");
}

// A stored folder that is no client is no choice: the browser asks again,
// and the program never writes under an empty or stale path.
TEST_F(Shell, AStoredFolderThatIsNoClientAsksAgain) {
  Text client = makeClient("client");
  tmp.writeFile("old\\Game\\ClientZips.txt", "old list");  // the launcher is gone
  const Text configurations[] = {
      "[other]\r\nx=1\r\n",                                        // no section
      gbk("[英雄联盟目录]\r\n"),                                   // no key
      gbk("[英雄联盟目录]\r\n目录=\r\n"),                          // an empty value
      gbk("[英雄联盟目录]\r\n目录=") + tmp.text("old") + "\r\n",   // no TCLS\Client.exe
      gbk("[英雄联盟目录]\r\n目录=") + tmp.text("gone") + "\r\n",  // no folder at all
      "",                                                          // an empty file
  };
  for (const Text& configuration : configurations) {
    files::createFolder(program.paths.skinFolder);
    files::writeAll(program.paths.iniFile(), configuration);
    // Accepted: stored, shown and used at once.
    {
      form::MemoryForm f(mainWindow());
      Program p(f);
      bindShellHandlers(p);
      p.paths = program.paths;
      f.folderAnswers = {client};
      onMainWindowCreated(p);
      EXPECT_EQ(f.folderPrompts.size(), 1u) << configuration;
      EXPECT_EQ(storedDirectory(), client) << configuration;
      EXPECT_EQ(f.text(编辑框_路径选择), client);
      EXPECT_EQ(p.state.clientZipsPath, client + "\\Game\\ClientZips.txt");
      EXPECT_TRUE(f.windowVisible());
    }
    // Cancelled: a refusal; the program ends.
    files::writeAll(program.paths.iniFile(), configuration);
    {
      form::MemoryForm f(mainWindow());
      Program p(f);
      bindShellHandlers(p);
      p.paths = program.paths;
      f.folderAnswers = {Text()};
      onMainWindowCreated(p);
      EXPECT_EQ(f.folderPrompts.size(), 1u) << configuration;
      ASSERT_EQ(f.messages.size(), 1u);
      EXPECT_EQ(f.messages[0].text, gbk("目录选择错误！"));
      EXPECT_TRUE(f.destroyRequested());
      EXPECT_FALSE(f.windowVisible());
      EXPECT_TRUE(p.state.clientZipsPath.empty());
      EXPECT_EQ(files::readAll(program.paths.iniFile()), configuration);
    }
  }
  EXPECT_EQ(files::readAll(tmp.text("old\\Game\\ClientZips.txt")), "old list");
}

TEST_F(Shell, BrowseAcceptsOrRejectsAndTheListFollowsTheChoice) {
  Text first = makeClient("first");
  Text second = makeClient("second");
  form.folderAnswers = {first};
  onMainWindowCreated(program);
  form.raise(图形按钮_设置, form::Event::Click);

  form.folderAnswers = {second};
  form.raise(超级按钮_浏览, form::Event::Click);
  EXPECT_EQ(form.text(编辑框_路径选择), second);
  EXPECT_EQ(storedDirectory(), second);
  EXPECT_EQ(program.state.clientZipsPath, second + "\\Game\\ClientZips.txt");

  form.folderAnswers = {tmp.text("bad")};
  form.raise(超级按钮_浏览, form::Event::Click);
  EXPECT_EQ(form.messages.back().text, gbk("目录选择错误！"));
  EXPECT_EQ(form.text(编辑框_路径选择), second);
  EXPECT_FALSE(form.destroyRequested());

  // The browser opens at the client in use, never at what the box holds
  // after a refusal or an edit; the first start has none to open at.
  form.setText(编辑框_路径选择, tmp.text("typed"));
  form.raise(超级按钮_浏览, form::Event::Click);
  EXPECT_EQ(form.folderStarts, (std::vector<Text>{"", first, second, second}));
}

// A machine where the game's installer recorded D:\WeGameApps\英雄联盟.
class FoundGame : public Shell {
 protected:
  FoundGame() {
    machine.addDrive("D:\\", DriveKind::Fixed);
    addGame(recorded, 10);
    machine.setRegistryText(Hive::CurrentUser, RegistryView::Bits32, "Software\\Tencent\\LOL",
                            "InstallPath", gbk("d:\\wegameapps\\英雄联盟\\TCLS"));
  }
  void addGame(const Text& root, int64_t updated) {
    machine.addFile(root + "\\TCLS\\Client.exe", updated);
    machine.addFile(root + "\\Game\\ClientZips.txt", 1);
  }
  // One start of the program on this machine; the folder browser gives
  // `answers` in turn.
  struct Start {
    form::MemoryForm form{mainWindow()};
    std::unique_ptr<Program> program;
  };
  std::unique_ptr<Start> start(std::vector<Text> answers = {}) {
    auto s = std::make_unique<Start>();
    s->program = std::make_unique<Program>(s->form, machine);
    s->program->paths = program.paths;
    bindShellHandlers(*s->program);
    s->form.folderAnswers = std::move(answers);
    onMainWindowCreated(*s->program);
    return s;
  }
  std::string log() { return files::readAll(tmp.text(gbk("日志\\pimsor.log"))); }

  MemoryMachine machine;
  const Text recorded = gbk("D:\\WeGameApps\\英雄联盟");
};

TEST_F(FoundGame, AFirstStartUsesTheRecordedGameWithoutAsking) {
  auto s = start();
  EXPECT_TRUE(s->form.folderPrompts.empty());
  EXPECT_EQ(storedDirectory(), recorded);
  EXPECT_EQ(s->form.text(编辑框_路径选择), recorded);
  EXPECT_EQ(s->program->state.clientZipsPath, recorded + "\\Game\\ClientZips.txt");
  EXPECT_TRUE(files::exists(program.paths.markerFile()));
  EXPECT_TRUE(s->form.windowVisible());
  EXPECT_NE(log().find("game folder: D:\\WeGameApps\\英雄联盟, from HKCU\\Software\\Tencent\\LOL "
                       "InstallPath"),
            std::string::npos)
      << log();

  // 删除所有文件 takes the configuration with the skin folder: the next
  // start finds the game again, still without a question.
  files::removeTree(program.paths.skinFolder);
  auto again = start();
  EXPECT_TRUE(again->form.folderPrompts.empty());
  EXPECT_EQ(storedDirectory(), recorded);
}

TEST_F(FoundGame, AStoredGameWinsOverANewerOneFoundElsewhere) {
  const Text stored = gbk("E:\\英雄联盟");
  addGame(stored, 5);
  files::createFolder(program.paths.skinFolder);
  ini::writeFileValue(program.paths.iniFile(), gbk("英雄联盟目录"), gbk("目录"), stored);
  auto s = start();
  EXPECT_TRUE(s->form.folderPrompts.empty());
  EXPECT_EQ(s->form.text(编辑框_路径选择), stored);
  EXPECT_EQ(storedDirectory(), stored);
  EXPECT_EQ(log(), "");
}

// An unplugged drive or a sleeping NAS: the stored choice waits for the
// next start, while this run uses the game the records name.
TEST_F(FoundGame, AStoredFolderOutOfReachIsKeptAndThisRunUsesTheRecordedGame) {
  const Text stored = gbk("Q:\\英雄联盟");
  files::createFolder(program.paths.skinFolder);
  ini::writeFileValue(program.paths.iniFile(), gbk("英雄联盟目录"), gbk("目录"), stored);
  auto s = start();
  EXPECT_TRUE(s->form.folderPrompts.empty());
  EXPECT_EQ(storedDirectory(), stored);
  EXPECT_EQ(s->form.text(编辑框_路径选择), recorded);
  EXPECT_EQ(s->program->state.clientDirectory, recorded);
  EXPECT_EQ(s->program->state.clientZipsPath, recorded + "\\Game\\ClientZips.txt");
  for (const char* line :
       {"game folder: the stored folder Q:\\英雄联盟 cannot be reached now",
        "game folder: D:\\WeGameApps\\英雄联盟, from HKCU",
        "game folder: Q:\\英雄联盟 stays stored for the next start; this run uses "
        "D:\\WeGameApps\\英雄联盟"})
    EXPECT_NE(log().find(line), std::string::npos) << line << "\n" << log();

  // Back again: the next start uses it as before.
  addGame(stored, 1);
  auto again = start();
  EXPECT_EQ(again->form.text(编辑框_路径选择), stored);
  EXPECT_EQ(storedDirectory(), stored);
}

// A drive that answers but no longer holds the game: the game moved, and
// the stored folder follows it.
TEST_F(FoundGame, AStoredFolderTheGameLeftIsReplaced) {
  const Text stored = gbk("D:\\旧\\英雄联盟");
  machine.addFolder(stored);
  files::createFolder(program.paths.skinFolder);
  ini::writeFileValue(program.paths.iniFile(), gbk("英雄联盟目录"), gbk("目录"), stored);
  auto s = start();
  EXPECT_EQ(storedDirectory(), recorded);
  EXPECT_EQ(s->form.text(编辑框_路径选择), recorded);
  EXPECT_NE(log().find("the stored folder D:\\旧\\英雄联盟 no longer holds the game"),
            std::string::npos)
      << log();
}

// The look does not end in time: start-up asks as if nothing was found,
// and the late answer changes nothing.
TEST_F(FoundGame, ALateLookIsNotWaitedForAndThePlayerIsAsked) {
  auto gate = machine.hold();
  program.timing.gameLookMs = 20;
  auto s = std::make_unique<Start>();
  s->program = std::make_unique<Program>(s->form, machine);
  s->program->paths = program.paths;
  s->program->timing = program.timing;
  bindShellHandlers(*s->program);
  const Text picked = gbk("D:\\Games\\英雄联盟");
  addGame(picked, 1);
  s->form.folderAnswers = {picked + "\\TCLS"};
  onMainWindowCreated(*s->program);
  gate->open();
  EXPECT_EQ(s->form.folderPrompts.size(), 1u);
  EXPECT_EQ(storedDirectory(), picked);
  EXPECT_EQ(s->form.text(编辑框_路径选择), picked);
  EXPECT_TRUE(s->form.windowVisible());
  EXPECT_NE(log().find("game folder: the look took longer than 20 ms"), std::string::npos) << log();
}

TEST_F(FoundGame, SeveralFoundTheNewestIsUsedAndTheOthersLogged) {
  addGame(gbk("D:\\英雄联盟"), 20);
  auto s = start();
  EXPECT_EQ(storedDirectory(), gbk("D:\\英雄联盟"));
  EXPECT_NE(log().find("left aside: D:\\WeGameApps\\英雄联盟, from HKCU"), std::string::npos)
      << log();
}

TEST_F(FoundGame, NothingFoundAsksAndAWrongPickAsksAgainUntilANearMiss) {
  machine = MemoryMachine();
  machine.addDrive("D:\\", DriveKind::Fixed);
  addGame(gbk("D:\\游戏\\英雄联盟"), 10);
  machine.addFolder("D:\\Music");
  auto s = start({"D:\\Music", gbk("D:\\游戏\\英雄联盟\\TCLS")});
  EXPECT_EQ(s->form.folderPrompts.size(), 2u);
  ASSERT_EQ(s->form.messages.size(), 1u);
  EXPECT_EQ(s->form.messages[0].text, gbk("目录选择错误！"));
  EXPECT_EQ(storedDirectory(), gbk("D:\\游戏\\英雄联盟"));
  EXPECT_EQ(s->form.text(编辑框_路径选择), gbk("D:\\游戏\\英雄联盟"));
  EXPECT_FALSE(s->form.destroyRequested());
}

// 浏览 understands a near miss the same way; a pick with no game near
// changes nothing.
TEST_F(FoundGame, BrowseWalksANearMissToTheGame) {
  const Text other = gbk("D:\\Games\\英雄联盟");
  addGame(other, 5);
  machine.addFolder("D:\\Music\\Albums");
  auto s = start();
  s->form.raise(图形按钮_设置, form::Event::Click);
  struct {
    const char* pick;
    const char* shown;
  } picks[] = {
      {"D:\\Games\\英雄联盟\\Game", "D:\\Games\\英雄联盟"},
      {"D:\\WeGameApps", "D:\\WeGameApps\\英雄联盟"},
      {"D:\\Games", "D:\\Games\\英雄联盟"},
      {"D:\\Music\\Albums", "D:\\Games\\英雄联盟"},  // refused: unchanged
  };
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.pick);
    const size_t messages = s->form.messages.size();
    s->form.folderAnswers = {gbk(pick.pick)};
    s->form.raise(超级按钮_浏览, form::Event::Click);
    EXPECT_EQ(s->form.text(编辑框_路径选择), gbk(pick.shown));
    EXPECT_EQ(storedDirectory(), gbk(pick.shown));
    EXPECT_EQ(s->form.messages.size(),
              messages + (std::string_view(pick.pick) == "D:\\Music\\Albums"));
  }
  EXPECT_FALSE(s->form.destroyRequested());
}

// Which of the three pages and which half of the champion page are shown.
struct PageView {
  bool home, champion, settings, list, skinView, back, search;
  const char* header;
};

PageView view(const form::MemoryForm& f) {
  return {f.visible(图片框_首页),     f.visible(图片框_选择英雄),
          f.visible(图片框_设置),     f.visible(超级列表框_皮肤),
          f.visible(图片框_选择皮肤), f.visible(超级按钮_返回),
          f.visible(编辑框_搜索英雄), nullptr};
}

void expectView(const form::MemoryForm& f, PageView want, const char* step) {
  PageView got = view(f);
  // The page's own menu button is lit, and no other.
  EXPECT_EQ(f.c(图形按钮_首页).checked, want.home) << step;
  EXPECT_EQ(f.c(图形按钮_换肤).checked, want.champion) << step;
  EXPECT_EQ(f.c(图形按钮_设置).checked, want.settings) << step;
  EXPECT_EQ(got.home, want.home) << step;
  EXPECT_EQ(got.champion, want.champion) << step;
  EXPECT_EQ(got.settings, want.settings) << step;
  if (want.champion) {
    EXPECT_EQ(got.list, want.list) << step;
    EXPECT_EQ(got.skinView, want.skinView) << step;
    EXPECT_EQ(got.back, want.back) << step;
    EXPECT_EQ(got.search, want.search) << step;
    EXPECT_EQ(f.text(标签_无用1), want.header) << step;
  }
}

TEST_F(Shell, MenuButtonsSwitchPages) {
  const PageView home{true, false, false, false, false, false, false, nullptr};
  const PageView list{false, true, false, true, false, false, true, " Select Character"};
  const PageView settings{false, false, true, false, false, false, false, nullptr};
  expectView(form, home, "at start");

  form.raise(图形按钮_换肤, form::Event::Click);
  expectView(form, list, "champion page");
  // The skin view, as an activation leaves it; the menu goes back to the list.
  form.setVisible(图片框_选择皮肤, true);
  form.setVisible(超级列表框_皮肤, false);
  form.setLeft(标签_当前选择, 208);
  form.raise(图形按钮_换肤, form::Event::Click);
  expectView(form, list, "champion page from the skin view");
  EXPECT_EQ(form.left(标签_当前选择), form.left(图片框_小图片框1));

  form.raise(图形按钮_设置, form::Event::Click);
  expectView(form, settings, "settings");
  form.raise(图形按钮_设置, form::Event::Click);
  expectView(form, settings, "settings again");
  form.raise(图形按钮_首页, form::Event::Click);
  expectView(form, home, "home");
}

TEST_F(Shell, ChromeButtons) {
  form.setFocus(编辑框_搜索英雄);
  form.raise(图形按钮_最小化, form::Event::Click);
  EXPECT_TRUE(form.minimised());
  // A minimised window has no focus; restored, the focus is on the button.
  EXPECT_EQ(form.focus(), -1);
  form.restore();
  EXPECT_EQ(form.focus(), 图形按钮_最小化);

  form.raise(图形按钮_关闭, form::Event::Click);
  EXPECT_TRUE(form.destroyRequested());
}

}  // namespace
