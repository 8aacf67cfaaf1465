// Program entry of pimsor.exe.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/remote_steps.h"
#include "app/shell.h"
#include "app/win32/single_instance.h"
#include "base/crash_report.h"
#include "base/event_pump.h"
#include "base/failures.h"
#include "base/win32/handles.h"
#include "base/win32/resources.h"
#include "browser/browser.h"
#include "form/form_win32.h"
#include "ui/win32/ui.h"
#include "views/job_view.h"
#include "views/main_window_design.h"
#include "views/program.h"

namespace {

constexpr wchar_t kMainClass[] = L"PimsorMainWindow";
constexpr int kProgramIcon = 1;  // pimsor.rc
constexpr int kShadowSize = 20;  // at 100 %

constexpr wchar_t kInstanceName[] = L"Global\\PimsorHelper.SingleInstance";

// A second start leaves: where the running program is this user's, it
// brings its window forward; where it is another Windows user's, whose
// window it cannot reach, it says so.
bool anotherInstanceRuns(pimsor::win32::UniqueHandle& holder) {
  switch (pimsor::claimInstance(kInstanceName, holder)) {
    case pimsor::Instance::Only:
      return false;
    case pimsor::Instance::RunningForAnother:
      MessageBoxW(nullptr, L"Pimsor助手已在另一个 Windows 用户中运行。", L"提示", MB_OK);
      return true;
    case pimsor::Instance::RunningHere:
      break;
  }
  if (HWND running = FindWindowW(kMainClass, nullptr)) {
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
  }
  return true;
}

// The picture buttons that fade between their pictures, in this order.
std::vector<pimsor::ui::DressTarget> dressTargets(const pimsor::form::Win32Form& form) {
  using namespace pimsor::design;
  std::vector<pimsor::ui::DressTarget> targets;
  for (Ctl id : {图形按钮_首页, 图形按钮_换肤, 图形按钮_关闭, 图形按钮_最小化, 图形按钮_设置,
                 图形按钮_下一页, 图形按钮_上一页, 图形按钮_使用皮肤, 超级按钮_返回, 图形按钮_出血特效,
                 图形按钮_重新使用}) {
    auto pictures = form.buttonPictures(id);
    targets.push_back({static_cast<HWND>(form.handle(id)), pictures.normal, pictures.hover,
                       pictures.pressed, pictures.width, pictures.height});
  }
  return targets;
}

int run() {
  using namespace pimsor;
  // A path on an empty card reader or disc drive (a stored folder, a
  // record, the folder browser's start) fails at once instead of raising
  // the system's "no disk" box over start-up. Threads share the mode.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
  // Then, before anything is written: a second start leaves no trace.
  win32::UniqueHandle instance;
  if (anotherInstanceRuns(instance)) return 0;
  // A crash anywhere after this leaves a report.
  crash::installHandler();

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  // Starts GDI+, which the form's pictures need too.
  ui::initialiseModules();
  pump::bindGuiThread();

  form::Win32Form mainForm(design::mainWindow(), &win32::embeddedPicture, kMainClass, kProgramIcon);
  if (mainForm.destroyed()) return 1;
  Model model;
  Program program(mainForm, model);
  bindShellHandlers(program);
  bindBrowserHandlers(program, win32::embeddedPicture("champion_icons.png"));
  JobView jobView(program);
  jobView.bind();
  program.steps.offerReuse = [&] { model.checkLostSkins(); };
  useRemoteSteps(program);

  win32::UniqueWindow waitWindow;
  program.steps.openWaitWindow = [&] {
    waitWindow.reset(form::createWaitWindow(design::kWaitWidth, design::kWaitHeight, gbk(design::kWaitTitle)));
    if (waitWindow) ui::onWaitWindowCreated(waitWindow.get());
  };
  program.steps.closeWaitWindow = [&] {
    if (waitWindow) ShowWindow(waitWindow.get(), SW_HIDE);
    waitWindow.reset();
  };
  program.steps.startDressing = [&] { ui::startDressingStateButtons(dressTargets(mainForm)); };
  program.steps.attachShadow = [&] {
    ui::attachShadow(static_cast<HWND>(mainForm.windowHandle()), mainForm.scaled(kShadowSize));
  };
  // Laid out again at a new DPI: the buttons' pictures and the shadow follow.
  mainForm.onDpiChanged([&] {
    ui::redressStateButtons(dressTargets(mainForm));
    ui::refreshShadow(mainForm.scaled(kShadowSize));
  });

  onMainWindowCreated(program);

  MSG msg;
  while (!mainForm.destroyed() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The window is gone. A download under way stops and its partial file
  // goes; ClientZips.txt stays as it was. One that does not stop in time (a
  // WinInet read waiting out its time-out) is not waited for: the process
  // ends at once, before anything its threads use is destroyed, and the
  // partial file goes with the next download of that skin or a restore.
  if (!model.endJob(kStopWait)) {
    failures::record("exit: the download did not stop within 5 s");
    TerminateProcess(GetCurrentProcess(), 0);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return run();
  } catch (...) {
    return 1;
  }
}
