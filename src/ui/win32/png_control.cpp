/*
 * Draws a layered window and its typed children into one ARGB bitmap with GDI+, then shows it
 * through UpdateLayeredWindow. Everything drawn is read from window properties: the background
 * image, each child's type, fit mode, colours and per-state pictures. PngControl binds a window
 * and subclasses its button and edit children, so state changes and edits recompose the whole
 * window. The focused edit, its parent and the parent's last composed bitmap are module state. The
 * caret timer uses them to redraw that bitmap with or without a caret line every 500 ms, without
 * composing again.
 */
#include "ui/win32/png_control.h"

#include <string>

#include "base/win32/handles.h"
#include "ui/colour.h"
#include "ui/fit_size.h"

namespace pimsor::ui {

namespace {

namespace prop = png_property;

// Set by editChildProc on focus and cleared on focus loss; caretTimerProc only draws while both
// are set.
HWND focusParentValue = nullptr;
HWND focusEditValue = nullptr;
// Last bitmap composed for focusParentValue, which the caret timer reuses so that blinking needs
// no full compose.
gdip::Image composedImage;
int caretVisibleValue = 0;

// Properties hold integers cast to handles; a missing property reads as 0.
INT_PTR readProp(HWND window, const wchar_t* name) {
  return reinterpret_cast<INT_PTR>(GetPropW(window, name));
}
int readInt(HWND window, const wchar_t* name) {
  return static_cast<int>(readProp(window, name));
}
Gdiplus::GpImage* readImage(HWND window, const wchar_t* name) {
  return static_cast<Gdiplus::GpImage*>(GetPropW(window, name));
}

struct Box {
  int x, y, w, h;
};

// A window's rectangle in the client coordinates of `window`.
Box boxIn(HWND window, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  // Reads the RECT as two POINTs and maps both corners from screen to `window` client coordinates.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Screen position and outer size; callers use only w and h.
Box windowSize(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

LRESULT passOn(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  // The original procedure saved by bindChildren; a child without it is answered by the default
  // procedure.
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(child, prop::childWndProc));
  if (!previous) return DefWindowProcW(child, message, wParam, lParam);
  return CallWindowProcW(previous, child, message, wParam, lParam);
}

}  // namespace

HWND focusParent() {
  return focusParentValue;
}
HWND focusEdit() {
  return focusEditValue;
}
int caretVisible() {
  return caretVisibleValue;
}

// ---- PngControl

int PngControl::attach(HWND window) {
  if (!IsWindow(window)) return 0;
  window_ = window;
  // Replaces the whole extended style with WS_EX_LAYERED, which presentLayered's
  // UpdateLayeredWindow needs.
  SetWindowLongPtrW(window, GWL_EXSTYLE, WS_EX_LAYERED);
  // A 1 by 12 caret: drawCaret reads its position and draws a 12-pixel line there.
  CreateCaret(window, nullptr, 1, 12);
  // The time property marks a window whose timer already runs, so a second attach returns 1
  // without a second timer.
  if (GetPropW(window, prop::time)) return 1;
  SetTimer(window, caretTimerId, 500, caretTimerProc);
  SetPropW(window, prop::time, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(caretTimerId)));
  return 1;
}

int PngControl::setBackImage(Gdiplus::GpImage* image) {
  if (!IsWindow(window_) || !image) return 0;
  SetPropW(window_, prop::backImage, image);
  composeWindow(window_, false);
  return 1;
}

int PngControl::setBackPng(const Bytes& png) {
  gdip::Image image;
  // Unreadable bytes end in setBackImage(nullptr), which returns 0 and keeps any earlier
  // background.
  if (!image.fromBytes(png)) return setBackImage(nullptr);
  // A still picture has no time dimension; that failure means nothing.
  image.selectFrame(gdip::timeDimension, 0);
  if (!IsWindow(window_)) return 0;
  return setBackImage(image.keepForProcess());
}

void PngControl::bindChildren() {
  if (!IsWindow(window_)) return;
  for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const int type = readInt(child, prop::type);
    if (type == 0) continue;
    // A procedure left under the wndProc property is put back and its property removed before
    // subclassing.
    if (HANDLE putBack = GetPropW(child, prop::wndProc)) {
      SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(putBack));
      RemovePropW(child, prop::wndProc);
    }
    // A saved childWndProc means the child is already subclassed; wrapping it again would make
    // passOn call back into the same procedure.
    if (GetPropW(child, prop::childWndProc)) continue;
    // Picture children are drawn but get no procedure of their own.
    WNDPROC replacement = type == childButton ? buttonChildProc
                          : type == childEdit ? editChildProc
                                              : nullptr;
    if (!replacement) continue;
    const LONG_PTR previous = GetWindowLongPtrW(child, GWLP_WNDPROC);
    SetPropW(child, prop::childWndProc, reinterpret_cast<HANDLE>(previous));
    SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replacement));
  }
  composeWindow(window_, false);
}

// ---- composing

gdip::Image composeWindow(HWND window, bool handOut) try {
  // Example: a 300x200 window gets a 300x200 bitmap, and a 600x400 background is drawn scaled down
  // to 300x200 with high-quality scaling.
  const Box size = windowSize(window);
  gdip::Image bitmap;
  // If the bitmap cannot be made, an empty image is returned and nothing is shown.
  if (!bitmap.createBitmap(size.w, size.h)) return {};
  {
    // Scoped so the Graphics is released before the bitmap is shown or returned.
    gdip::Graphics graphics;
    graphics.fromImage(bitmap);
    if (Gdiplus::GpImage* back = readImage(window, prop::backImage)) {
      // A picture made for another scale is filtered, not sampled.
      UINT iw = 0, ih = 0;
      Gdiplus::DllExports::GdipGetImageWidth(back, &iw);
      Gdiplus::DllExports::GdipGetImageHeight(back, &ih);
      if (int(iw) != size.w || int(ih) != size.h) graphics.setHighQualityScaling();
      graphics.drawImage(back, 0, 0, float(size.w), float(size.h));
    }
    // Children are drawn from the top of the z-order down, so a lower sibling paints over one
    // above it where they overlap.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (readInt(child, prop::type) != 0) drawChild(window, child, graphics);
    }
  }
  if (handOut) return bitmap;
  presentLayered(window, bitmap.get(), false);
  // Only the focused edit's parent keeps its bitmap, for caretTimerProc; each compose of that
  // window replaces the stored one.
  if (window == focusParentValue) composedImage = std::move(bitmap);
  return {};
} catch (...) {
  // Runs inside window procedures: out of memory leaves the window as it was.
  return {};
}

// Draws the image into a 32-bit DIB selected into a memory DC. UpdateLayeredWindow then reads it
// with per-pixel alpha and constant alpha 255.
void presentLayered(HWND window, Gdiplus::GpImage* image, bool withCaret) {
  if (!IsWindow(window) || !image) return;
  const Box size = windowSize(window);
  win32::WindowDc windowDc = win32::WindowDc::whole(window);
  win32::UniqueMemDc memory(CreateCompatibleDC(windowDc.get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.w;
  info.bmiHeader.biHeight = size.h;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Four bytes per pixel; for example, 300x200 gives 240000.
  info.bmiHeader.biSizeImage = static_cast<DWORD>(size.w * size.h * 4);
  void* bits = nullptr;
  win32::UniqueBitmap dib(
      CreateDIBSection(windowDc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  {
    // The DIB stays selected until this scope ends, after UpdateLayeredWindow has read it.
    win32::SelectGuard select(memory.get(), dib.get());
    {
      gdip::Graphics graphics;
      graphics.fromDc(memory.get());
      UINT iw = 0, ih = 0;
      Gdiplus::DllExports::GdipGetImageWidth(image, &iw);
      Gdiplus::DllExports::GdipGetImageHeight(image, &ih);
      // The image is drawn at its own size, not the window's, so a mismatch is clipped or leaves
      // part of the DIB undrawn.
      graphics.drawImage(image, 0, 0, float(iw), float(ih));
      // The caret goes only into this DIB; the image passed in stays without it.
      if (withCaret) drawCaret(window, focusEditValue, graphics);
    }
    SIZE extent{size.w, size.h};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, windowDc.get(), nullptr, &extent, memory.get(), &origin, 0, &blend,
                        ULW_ALPHA);
  }
}

void drawChild(HWND window, HWND child, gdip::Graphics& graphics) {
  const Box box = boxIn(window, child);
  const int type = readInt(child, prop::type);
  const int backType = readInt(child, prop::backType);

  Gdiplus::GpImage* picture = nullptr;
  if (type == childPicture) {
    picture = readImage(child, prop::backImage);
  } else if (type == childButton) {
    // drawState values: 1 over, 2 down, 3 disabled, and anything else normal; buttonChildProc
    // maintains the property.
    switch (readInt(child, prop::drawState)) {
      case 1:
        picture = readImage(child, prop::overImage);
        break;
      case 2:
        picture = readImage(child, prop::downImage);
        break;
      case 3:
        picture = readImage(child, prop::disableImage);
        break;
      default:
        picture = readImage(child, prop::normalImage);
        break;
    }
  } else if (type == childEdit) {
    picture = readImage(child, prop::backImage);
    const int fill = readInt(child, prop::backColor);
    // A backColor of -1 means no fill; any other value is combined with backAlpha by toArgb.
    if (fill != -1) {
      gdip::SolidBrush brush(toArgb(static_cast<uint32_t>(fill), readInt(child, prop::backAlpha)));
      graphics.fillRectangle(brush, float(box.x), float(box.y), float(box.w), float(box.h));
    }
  }

  if (picture) {
    UINT iw = 0, ih = 0;
    Gdiplus::DllExports::GdipGetImageWidth(picture, &iw);
    Gdiplus::DllExports::GdipGetImageHeight(picture, &ih);
    // backType 1 stretches to the child's box and 2 fits inside it centred; any other value draws
    // at natural size, or cropped if larger.
    if (backType == fitStretch) {
      graphics.drawImage(picture, float(box.x), float(box.y), float(box.w), float(box.h));
    } else if (backType == fitInside) {
      const Size fit = fitSize(iw, ih, box.w, box.h);
      graphics.drawImage(picture, float(box.x + centreOffset(box.w, fit.width)),
                         float(box.y + centreOffset(box.h, fit.height)), float(fit.width),
                         float(fit.height));
    } else if (double(iw) - box.w > 1e-7 || double(ih) - box.h > 1e-7) {
      // An over-size picture shows its top-left part and covers the rest.
      graphics.drawImagePart(picture, float(box.x), float(box.y), 0, 0, float(box.w), float(box.h),
                             Gdiplus::UnitPixel);
      // This return also skips the border and text below, so an edit with an over-size picture
      // shows neither.
      return;
    } else {
      graphics.drawImage(picture, float(box.x), float(box.y), float(iw), float(ih));
    }
  }

  if (type != childEdit) return;
  const int border = readInt(child, prop::orderColor);
  if (border != -1) {
    gdip::Pen pen(toArgb(static_cast<uint32_t>(border), readInt(child, prop::orderAlpha)), 1.0f);
    graphics.drawRectangle(pen, float(box.x), float(box.y), float(box.w), float(box.h));
  }
  const int length = GetWindowTextLengthW(child);
  if (length <= 0) return;
  // One longer for GetWindowTextW's terminator, then cut to the count actually copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(child, text.data(), length + 1)));
  if (text.empty()) return;
  gdip::Font font;
  font.fromWindow(child);
  gdip::StringFormat format(0x1004, 0);
  format.setAligns(Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter);
  gdip::SolidBrush brush(toArgb(static_cast<uint32_t>(readInt(child, prop::textColor)), 255));
  // The text is inset 2 pixels on each side and, with the alignments above, centred vertically.
  const Gdiplus::RectF layout(float(box.x + 2), float(box.y + 2), float(box.w - 4),
                              float(box.h - 4));
  graphics.drawString(text, font, layout, format, brush);
}

void drawCaret(HWND window, HWND edit, gdip::Graphics& graphics) {
  const Box box = boxIn(window, edit);
  POINT caret{};
  GetCaretPos(&caret);
  // GetCaretPos is in the edit's client coordinates; adding the edit's box and 5 moves it into the
  // parent's. The 12-pixel line is centred: in a 20-high box its top is box.y + 4.
  const float x = float(box.x + caret.x + 5);
  const float top = float(box.y + (box.h - 12) / 2);
  gdip::Pen pen(0xFF000000u, 1.0f);
  graphics.drawLine(pen, x, top, x, top + 12);
}

void CALLBACK caretTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  // A tick does nothing unless this window holds the focused edit and a composed bitmap exists.
  if (id != caretTimerId || window != focusParentValue || !focusEditValue || !composedImage) return;
  // Toggles each tick; focus gain resets it to 0, so the first tick after focus shows the caret.
  caretVisibleValue = caretVisibleValue ? 0 : 1;
  presentLayered(window, composedImage.get(), caretVisibleValue != 0);
}

LRESULT CALLBACK buttonChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  // drawState: 0 normal, 1 hover, 2 pressed, 3 disabled; unhandled messages leave it untouched.
  const int state = readInt(child, prop::drawState);
  int next = state;
  switch (message) {
    case WM_MOUSEMOVE:
      // A move from normal or disabled asks for WM_MOUSELEAVE and goes to hover; moves while
      // hovered or pressed change nothing.
      if (state != 1 && state != 2) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, child, 0};
        TrackMouseEvent(&track);
        next = 1;
      }
      break;
    case WM_MOUSELEAVE:
      next = 0;
      break;
    case WM_LBUTTONDOWN:
      next = 2;
      break;
    case WM_LBUTTONUP:
      // A release after a press lands on hover; otherwise on normal.
      next = state == 2 ? 1 : 0;
      break;
    case WM_ENABLE:
      next = wParam ? 0 : 3;
      break;
    default:
      return passOn(child, message, wParam, lParam);
  }
  // A move recomposes only on a state change, but every other handled message recomposes even when
  // the state is unchanged.
  if (next != state || message != WM_MOUSEMOVE) {
    SetPropW(child, prop::drawState, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(next)));
    composeWindow(GetParent(child), false);
  }
  // The original procedure still receives every message, after the redraw.
  return passOn(child, message, wParam, lParam);
}

LRESULT CALLBACK editChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The edit and its parent become the caret's target, with the caret starting hidden.
    case WM_SETFOCUS:
      caretVisibleValue = 0;
      focusParentValue = GetParent(child);
      focusEditValue = child;
      break;
    case WM_KILLFOCUS:
      focusEditValue = nullptr;
      focusParentValue = nullptr;
      break;
    case WM_CHAR:
    case WM_IME_CHAR:
    case WM_SETTEXT:
    case WM_CUT:
    case WM_PASTE:
    case WM_KEYDOWN:
    case WM_LBUTTONUP:
      break;
    default:
      return passOn(child, message, wParam, lParam);
  }
  // Text- and caret-changing messages are handled by the original procedure first, so the
  // recompose draws the edit's new content.
  const LRESULT result = passOn(child, message, wParam, lParam);
  composeWindow(GetParent(child), false);
  return result;
}

}  // namespace pimsor::ui
