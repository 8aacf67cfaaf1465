#pragma once
// A top-level window drawn entirely from a PNG with per-pixel alpha, its
// typed child windows (pictures, four-state buttons, edit boxes) drawn into
// the same picture. All state lives in window properties, so that any code
// holding only the window handles can read it.
#include "base/text.h"
#include "base/win32/gdiplus.h"

namespace pimsor::ui {

namespace png_property {
inline constexpr wchar_t time[] = L"PngControl_Time";
inline constexpr wchar_t backImage[] = L"PngControl_BackImage";
inline constexpr wchar_t type[] = L"PngControl_Type";
inline constexpr wchar_t backType[] = L"PngControl_BackType";
inline constexpr wchar_t backColor[] = L"PngControl_BackColor";
inline constexpr wchar_t backAlpha[] = L"PngControl_BackAlpha";
inline constexpr wchar_t orderColor[] = L"PngControl_OrderColor";
inline constexpr wchar_t orderAlpha[] = L"PngControl_OrderAlpha";
inline constexpr wchar_t textColor[] = L"PngControl_TextColor";
inline constexpr wchar_t normalImage[] = L"PngControl_NormalImage";
inline constexpr wchar_t overImage[] = L"PngControl_OverlImage";
inline constexpr wchar_t downImage[] = L"PngControl_DownImage";
inline constexpr wchar_t disableImage[] = L"PngControl_DisableImage";
inline constexpr wchar_t drawState[] = L"Vireo_DrawState";
inline constexpr wchar_t wndProc[] = L"PngControl_WndProc";
inline constexpr wchar_t childWndProc[] = L"PngControl_ChildWndProc";
}  // namespace png_property

// Child types and fit modes of the properties above.
inline constexpr int childPicture = 2, childButton = 3, childEdit = 4;
inline constexpr int fitStretch = 1, fitInside = 2;
inline constexpr UINT_PTR caretTimerId = 64;

class PngControl {
 public:
  // Binds to `window` (making it layered) and starts its caret timer once.
  // 0 if the handle is not a window.
  int attach(HWND window);
  // 0 if the window is gone or the image is 0.
  int setBackImage(Gdiplus::GpImage* image);
  // Loads the picture from image-file bytes; the image then lives as long
  // as the process, since the window may draw it at any time.
  int setBackPng(const Bytes& png);
  void bindChildren();
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Draws the window's background and typed children into a new ARGB bitmap.
// With handOut the bitmap is returned and nothing is shown; otherwise it
// is shown on the window and an empty image is returned.
gdip::Image composeWindow(HWND window, bool handOut);
void presentLayered(HWND window, Gdiplus::GpImage* image, bool withCaret);
void drawChild(HWND window, HWND child, gdip::Graphics& graphics);
void drawCaret(HWND window, HWND edit, gdip::Graphics& graphics);
void CALLBACK caretTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
LRESULT CALLBACK buttonChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK editChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);

// The caret's module values, readable for tests.
HWND focusParent();
HWND focusEdit();
int caretVisible();

}  // namespace pimsor::ui
