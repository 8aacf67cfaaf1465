/*
 * Helpers build the fixtures the Win32 tests share. A global environment prepares COM and the
 * program's modules before any test runs. Window helpers create popup and child windows of one
 * lazily registered class. Picture helpers draw solid GDI+ images, encode them as BMP bytes for
 * code that loads pictures, and read pixels back. pump and pumpUntil run the thread's message loop
 * so windows can show, move and paint between checks.
 */
#pragma once
// Shared pieces of the Win32 ui tests: GDI+ started once, plain windows,
// solid pictures and pixel reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/text.h"
#include "base/win32/gdiplus.h"
#include "ui/win32/ui.h"

namespace pimsor::ui::test {

class UiEnvironment : public ::testing::Environment {
 public:
  // Called once before the first test when registered as a global environment. The
  // apartment-threaded COM call must come first on the test thread.
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    initialiseModules();
  }
};

// A window class whose windows paint white and do nothing else.
inline const wchar_t* plainClass() {
  // The function-local static runs the lambda only on the first call, so the class is registered
  // once and later calls just return the name.
  static const wchar_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"PimsorUiTestPlain";
    RegisterClassExW(&wc);
    return L"PimsorUiTestPlain";
  }();
  return name;
}

inline HWND topWindow(int x, int y, int w, int h, bool visible = true) {
  // A WS_POPUP window has no caption or border, so its window rectangle is exactly w × h at screen
  // position (x, y). The size checks in the tests depend on this.
  return CreateWindowExW(0, plainClass(), L"ui test", WS_POPUP | (visible ? WS_VISIBLE : 0), x, y,
                         w, h, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

inline HWND childWindow(HWND parent, int x, int y, int w, int h, const wchar_t* cls = nullptr) {
  return CreateWindowExW(0, cls ? cls : plainClass(), L"", WS_CHILD | WS_VISIBLE, x, y, w, h,
                         parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Handles the thread's messages for `ms` milliseconds.
inline void pump(int ms) {
  // The DWORD sum may wrap. Reading end - now as a signed int still gives the time left across the
  // wrap.
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  // The do-while drains the queue at least once, even for ms of 0.
  do {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    // The short sleep keeps the wait from spinning the CPU between drains.
    Sleep(5);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

// Pumps until `done` holds or `ms` pass; returns whether it held.
template <typename F>
bool pumpUntil(F done, int ms = 3000) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  // done is checked before each 10 ms pump, so a predicate that already holds returns true without
  // pumping.
  while (!done()) {
    if (static_cast<int>(end - GetTickCount()) <= 0) return false;
    pump(10);
  }
  return true;
}

inline gdip::Image solidImage(int w, int h, uint32_t argb) {
  gdip::Image image;
  image.createBitmap(w, h);
  gdip::Graphics g;
  g.fromImage(image);
  gdip::SolidBrush brush(argb);
  g.fillRectangle(brush, 0, 0, float(w), float(h));
  return image;
}

inline uint32_t pixelAt(const gdip::Image& image, int x, int y) {
  Gdiplus::ARGB colour = 0;
  // This uses the flat GDI+ call, so the image must hold a bitmap. If the call fails, colour stays
  // 0.
  Gdiplus::DllExports::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(image.get()), x, y,
                                          &colour);
  return colour;
}

inline uint32_t alphaOf(uint32_t argb) {
  // For example, 0x80FF0000 gives 0x80.
  return argb >> 24;
}

// BMP bytes of a w × h picture of one Windows colour, with an optional
// rectangle of another.
inline Bytes bmpPicture(int w, int h, COLORREF fill, RECT inner = {}, COLORREF innerColour = 0) {
  const auto argb = [](COLORREF c) {
    // COLORREF stores 0x00BBGGRR. The lambda rebuilds it as opaque 0xFFRRGGBB, so RGB(255, 0, 255)
    // becomes 0xFFFF00FF.
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  };
  gdip::Image image = solidImage(w, h, argb(fill));
  // The default empty RECT has right equal to left, which skips the inner fill.
  if (inner.right > inner.left) {
    gdip::Graphics g;
    g.fromImage(image);
    gdip::SolidBrush brush(argb(innerColour));
    g.fillRectangle(brush, float(inner.left), float(inner.top), float(inner.right - inner.left),
                    float(inner.bottom - inner.top));
  }
  return image.saveToBytes(gdip::bmpFormat);
}

inline Bytes readFile(const std::string& path) {
  Bytes out;
  // A file that cannot be opened yields empty bytes rather than an error.
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

// A colour read from a window's screen contents, as 0x00RRGGBB.
inline uint32_t screenPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  // When GetPixel fails it returns CLR_INVALID, whose low three bytes come out here as 0xFFFFFF.
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

inline bool closeTo(uint32_t rgb, uint32_t expected, int tolerance = 6) {
  // Only the three colour bytes are compared, each within the tolerance inclusive. For example,
  // 0x102030 against 0x10202A differs by 6 and passes.
  for (int shift : {0, 8, 16}) {
    const int a = int((rgb >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

}  // namespace pimsor::ui::test
