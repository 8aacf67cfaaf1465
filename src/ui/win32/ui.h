#pragma once
// What the application shell calls of the custom-drawn interface, in the
// order of start-up. Everything here runs on the GUI thread unless said.
#include <windows.h>

#include <vector>

#include "base/text.h"

namespace pimsor::ui {

class PngControl;
class WindowShadow;

// Before any window: starts GDI+ for drawing, starts it again for the
// loading dialogs and registers "VireoLoadDialog", then sets the state
// buttons' settings. In that order; once.
void initialiseModules();

// Resource name (RT_RCDATA) of the built-in wait picture, a 443 × 410 PNG.
inline constexpr wchar_t waitPictureResource[] = L"WAIT_PNG";

// Creation handler of the wait window (443 × 410, borderless): binds the
// program's wait-window skin to it and shows the built-in wait picture
// with its transparency. False when the picture could not be shown.
bool onWaitWindowCreated(HWND waitWindow);
// The same with a picture given as PNG bytes.
bool skinWaitWindow(HWND waitWindow, const Bytes& png);

// Gives the main window its drop shadow of `size` pixels (20 at start-up),
// right after it was shown. Only the first call has an effect.
void attachShadow(HWND mainWindow, int size);

// One picture button to dress: its window and its pictures as image-file
// bytes (BMP, JPEG or GIF; empty where a picture is not set).
struct DressTarget {
  HWND window = nullptr;
  Bytes normal;
  Bytes hover;
  Bytes pressed;
};

// Dresses the buttons in the given order on the calling thread.
void dressStateButtons(const std::vector<DressTarget>& buttons);
// The same on a new worker thread; returns at once and nothing waits for it.
void startDressingStateButtons(std::vector<DressTarget> buttons);

// The program-wide objects, for whoever needs to look at them.
PngControl& waitWindowSkin();
WindowShadow& windowShadow();

}  // namespace pimsor::ui
