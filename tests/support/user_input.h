#pragma once
// Input as a user makes it: through the system's input queue, so Windows
// decides which window gets it (the focus for keys, the window under the
// pointer for the mouse; hidden and disabled windows get nothing).
#include <windows.h>

#include "base/event_pump.h"

namespace pimsor::test {

inline void sendInputs(INPUT* inputs, UINT count) {
  SendInput(count, inputs, sizeof(INPUT));
  pump::waitProcessingEvents(150);
}

// A left click at a point of the screen.
inline void clickAt(POINT screen) {
  INPUT in[3]{};
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  in[0].type = INPUT_MOUSE;
  in[0].mi.dx = MulDiv(screen.x, 65536, w) + 1;
  in[0].mi.dy = MulDiv(screen.y, 65536, h) + 1;
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].type = INPUT_MOUSE;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[2].type = INPUT_MOUSE;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  sendInputs(in, 3);
}

// A left click at the middle of a window, wherever it lies (hidden or not).
inline void clickMiddleOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  clickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// A key pressed and released.
inline void pressKey(WORD key) {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = key;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  sendInputs(in, 2);
}

}  // namespace pimsor::test
