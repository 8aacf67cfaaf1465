// Program entry of pimsor.exe.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/event_pump.h"
#include "app/form/form_win32.h"
#include "app/program.h"
#include "app/shell.h"
#include "app/win32/gdiplus.h"
#include "app/win32/handles.h"
#include "app/win32/resources.h"
#include "assets/main_window_design.h"

namespace {

constexpr wchar_t kMainClass[] = L"PimsorMainWindow";

// Two instances would race on the client's package list: a second start
// brings the running window forward and leaves.
bool anotherInstanceRuns(pimsor::win32::UniqueHandle& mutex) {
  mutex.reset(CreateMutexW(nullptr, TRUE, L"Local\\PimsorHelper.SingleInstance"));
  if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  if (HWND running = FindWindowW(kMainClass, nullptr)) {
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
  }
  return true;
}

int run() {
  using namespace pimsor;
  win32::UniqueHandle instance;
  if (anotherInstanceRuns(instance)) return 0;

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  win32::startGdiplus();
  pump::bindGuiThread();

  form::Win32Form mainForm(design::mainWindow(), &win32::embeddedPicture, kMainClass);
  if (mainForm.destroyed()) return 1;
  Program program(mainForm);
  bindShellHandlers(program);

  win32::UniqueWindow waitWindow;
  program.steps.openWaitWindow = [&] {
    waitWindow.reset(form::createWaitWindow(design::kWaitWidth, design::kWaitHeight, gbk(design::kWaitTitle)));
  };
  program.steps.closeWaitWindow = [&] {
    if (waitWindow) ShowWindow(waitWindow.get(), SW_HIDE);
    waitWindow.reset();
  };

  onMainWindowCreated(program);

  MSG msg;
  while (!mainForm.destroyed() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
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
