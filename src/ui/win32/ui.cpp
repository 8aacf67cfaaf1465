#include "ui/win32/ui.h"

#include <objbase.h>

#include <tuple>

#include "base/display_scale.h"
#include "base/win32/dpi.h"
#include "base/win32/gdiplus.h"
#include "base/win32/handles.h"
#include "base/win32/resources.h"
#include "ui/win32/png_control.h"
#include "ui/win32/state_button.h"
#include "ui/win32/window_shadow.h"

namespace pimsor::ui {

void initialiseModules() {
  win32::startGdiplus();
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

namespace {

std::tuple<Bytes, Bytes, Bytes> picturesAtSize(const DressTarget& t) {
  return {win32::bmpAtSize(t.normal, t.width, t.height),
          win32::bmpAtSize(t.hover, t.width, t.height),
          win32::bmpAtSize(t.pressed, t.width, t.height)};
}

}  // namespace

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
    const int dpi = win32::windowDpi(waitWindow);
    Bytes picture = win32::embeddedPicture(pictureForDpi("wait.png", dpi).c_str());
    if (picture.empty()) picture = win32::embeddedPicture("wait.png");
    return skinWaitWindow(waitWindow, picture);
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

void refreshShadow(int size) {
  try {
    if (windowShadow().attached()) windowShadow().refresh(size);
  } catch (...) {
  }
}

void redressStateButtons(const std::vector<DressTarget>& buttons) {
  for (const DressTarget& target : buttons) {
    try {
      if (StateButton* button = stateButtons().find(target.window).first) {
        const auto [normal, hover, pressed] = picturesAtSize(target);
        button->replacePictures(normal, hover, pressed);
      }
    } catch (...) {
      // Out of memory: this button keeps its pictures.
    }
  }
}

void dressStateButtons(const std::vector<DressTarget>& buttons) {
  // The picture loader is a COM object; a thread of its own needs COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (const DressTarget& target : buttons) {
    try {
      const auto [normal, hover, pressed] = picturesAtSize(target);
      dressStateButton(target.window, normal, hover, pressed);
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
