/*
 * Reports the DPI to lay out with: per window where the system can tell, otherwise the screen's,
 * with 96 as the last resort.
 */
#include "base/win32/dpi.h"

namespace pimsor::win32 {

int systemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int windowDpi(HWND window) {
  // Windows 10 1607 and later; looked up so that Windows 7 still starts.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once per process; a null result is kept too, so later calls go straight to
  // systemDpi.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow && window) {
    if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
  }
  return systemDpi();
}

}  // namespace pimsor::win32
