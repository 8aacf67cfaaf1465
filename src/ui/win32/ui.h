#pragma once
// What the application shell calls of the custom-drawn interface, in the
// order of start-up. Everything here runs on the GUI thread unless said.
#include <windows.h>

#include <vector>

#include "base/text.h"

namespace pimsor::ui {

class PngControl;
class WindowShadow;

// Before any window: starts GDI+, then sets the state buttons' settings.
void initialiseModules();

// Creation handler of the wait window (443 × 410 at 100 %, borderless):
// binds the program's wait-window skin to it and shows the built-in wait
// picture made for the window's DPI, with its transparency. False when the
// picture could not be shown.
bool onWaitWindowCreated(HWND waitWindow);
// The same with a picture given as PNG bytes.
bool skinWaitWindow(HWND waitWindow, const Bytes& png);

// Gives the main window its drop shadow of `size` pixels (20 at 100 % at
// start-up), right after it was shown. Only the first call has an effect.
void attachShadow(HWND mainWindow, int size);
// Builds the shadow again for the main window's rectangle and a new size:
// after a change of DPI. Nothing before the shadow is attached.
void refreshShadow(int size);

// One picture button to dress: its window, its pictures as image-file
// bytes (empty where a picture is not set) and its size in pixels, which
// pictures of another size are filtered to (to BMP, which the button's
// picture loader reads).
struct DressTarget {
  HWND window = nullptr;
  Bytes normal;
  Bytes hover;
  Bytes pressed;
  int width = 0, height = 0;
};

// Gives dressed buttons new pictures (after a change of DPI); buttons not
// dressed yet are left to the dressing.
void redressStateButtons(const std::vector<DressTarget>& buttons);

// Dresses the buttons in the given order on the calling thread.
void dressStateButtons(const std::vector<DressTarget>& buttons);
// The same on a new worker thread; returns at once and nothing waits for it.
void startDressingStateButtons(std::vector<DressTarget> buttons);

// The program-wide objects, for whoever needs to look at them.
PngControl& waitWindowSkin();
WindowShadow& windowShadow();

}  // namespace pimsor::ui
