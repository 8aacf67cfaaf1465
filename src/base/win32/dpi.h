#pragma once
// The display's pixels per inch, on every Windows the program supports.
#include <windows.h>

namespace pimsor::win32 {

// The DPI a window is drawn at: its monitor's on Windows 10 and later
// (per-monitor awareness), the system's before.
int windowDpi(HWND window);
// The system's DPI, that of the primary monitor: for what is placed before
// any window of ours exists.
int systemDpi();

}  // namespace pimsor::win32
