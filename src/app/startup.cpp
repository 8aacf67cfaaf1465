#include "app/shell.h"

#include "base/crash_report.h"

namespace pimsor {

using namespace design;

namespace {

void run(const std::function<void()>& step) {
  if (step) step();
}

// Once per report: the player learns where it lies while the crash is
// still fresh, and is not nagged at every start after.
void tellOfLastCrash(Program& p) {
  const auto folder = crash::reportFolder();
  if (!crash::takeUntoldReport(folder)) return;
  const auto u8 = folder.u8string();
  const std::string where(u8.begin(), u8.end());
  p.form.messageBox(
      gbk("上次程序意外退出，错误报告已保存在：" + where + "。反馈问题时请附上该文件。"),
      gbk("提示"));
}

}  // namespace

void onMainWindowCreated(Program& p) {
  run(p.steps.openWaitWindow);
  settleClientDirectory(p);
  // A rejected first choice ends the program; the fetches would only run
  // against a closing window.
  if (p.form.destroyRequested()) return;
  run(p.steps.offerReuse);
  run(p.steps.startDressing);
  if (p.steps.loadAnnouncement)
    p.steps.loadAnnouncement(p);
  else
    revealMainWindow(p);
  if (p.steps.fetchSkinCatalogue) p.steps.fetchSkinCatalogue(p);
}

void revealMainWindow(Program& p) {
  run(p.steps.closeWaitWindow);
  p.form.showWindow();
  run(p.steps.attachShadow);
  tellOfLastCrash(p);
}

void bindShellHandlers(Program& p) {
  using form::Event;
  lightMenuButton(p, 图形按钮_首页);  // the window opens on the home page
  p.bind(图形按钮_首页, Event::Click, showHomePage);
  p.bind(图形按钮_换肤, Event::Click, showChampionPage);
  p.bind(超级按钮_返回, Event::Click, showChampionPage);
  p.bind(图形按钮_设置, Event::Click, showSettingsPage);
  p.bind(图形按钮_最小化, Event::Click, onMinimiseClicked);
  p.bind(图形按钮_关闭, Event::Click, onCloseClicked);
  p.bind(超级按钮_浏览, Event::Click, onBrowseClicked);
  watchPathBox(p);
  p.watch([&p](Change what) {
    if (what == Change::skinsInUse) showSkinsInUse(p);
    if (what == Change::updateNotice) showUpdateNotice(p);
  });
}

}  // namespace pimsor
