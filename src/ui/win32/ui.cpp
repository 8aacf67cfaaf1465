#include "ui/win32/ui.h"

#include <objbase.h>

#include "base/win32/handles.h"
#include "base/win32/resources.h"
#include "ui/win32/load_dialog.h"
#include "ui/win32/png_control.h"
#include "ui/win32/state_button.h"
#include "ui/win32/window_shadow.h"

namespace pimsor::ui {

void initialiseModules() {
  ensureGdiplus();
  registerLoadDialogClass();
  initialiseStateButtons();
}

PngControl& waitWindowSkin() {
  static PngControl skin;
  return skin;
}

WindowShadow& windowShadow() {
  // Never destroyed: the main window may still send its last messages
  // through the shadow while the program ends.
  static WindowShadow* shadow = new WindowShadow;
  return *shadow;
}

// These run inside the shell's creation handlers, where no exception may
// pass: out of memory leaves the window plain.

bool skinWaitWindow(HWND waitWindow, const Bytes& png) {
  try {
    PngControl& skin = waitWindowSkin();
    if (!skin.attach(waitWindow)) return false;
    return skin.setBackPng(png) == 1;
  } catch (...) {
    return false;
  }
}

bool onWaitWindowCreated(HWND waitWindow) {
  try {
    return skinWaitWindow(waitWindow, win32::loadResource(waitPictureResource));
  } catch (...) {
    return false;
  }
}

void attachShadow(HWND mainWindow, int size) {
  try {
    windowShadow().attach(mainWindow, size);
  } catch (...) {
  }
}

void dressStateButtons(const std::vector<DressTarget>& buttons) {
  // The picture loader is a COM object; a thread of its own needs COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (const DressTarget& target : buttons) {
    try {
      dressStateButton(target.window, target.normal, target.hover, target.pressed);
    } catch (...) {
      // Out of memory: this button stays plain, the others are dressed.
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

void startDressingStateButtons(std::vector<DressTarget> buttons) {
  win32::startThread([buttons = std::move(buttons)] { dressStateButtons(buttons); });
}

}  // namespace pimsor::ui
