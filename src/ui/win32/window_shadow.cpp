/*
 * Builds a soft drop shadow for a target window and keeps it in place. shadowBitmap fills an
 * opaque black rectangle inset by the shadow size and blurs it, with the GDI+ 1.1 blur effect when
 * all four of its functions are found and otherwise with blurPremultiplied. hollowShadowPicture
 * then clears the rectangle and encodes the result as PNG, and makeShadowMask draws a matching BMP
 * with a magenta hole. WindowShadow::attach puts the PNG on a layered, click-through window owned
 * by the target and clips that window with the mask through WindowShape. It then replaces the
 * target's window procedure so that moves reposition the shadow and WM_CLOSE destroys it; refresh
 * rebuilds both pictures for the current rectangle.
 */
#include "ui/win32/window_shadow.h"

#include <cstring>
#include <vector>

#include "base/win32/gdiplus.h"
#include "base/win32/handles.h"
#include "ui/blur.h"
#include "ui/colour.h"

namespace pimsor::ui {

namespace {
// Stores the WindowShadow pointer on the target; forwardingProc reads it, and the destructor
// unhooks only while it still points to this object.
constexpr wchar_t shadowObjectProperty[] = L"WindowShadow_Object";
// Key colour of the mask's hole; shape_ leaves pixels of this colour out of the shadow window's
// region.
constexpr COLORREF magenta = RGB(255, 0, 255);
using Gdiplus::GpBitmap;
}  // namespace

namespace {

// The GDI+ 1.1 effect functions, absent from older systems and from the
// import library; Wine exports them but reports "not implemented".
struct EffectApi {
  using CreateEffect = Gdiplus::Status(WINAPI*)(GUID, void**);
  using SetParameters = Gdiplus::Status(WINAPI*)(void*, const void*, UINT);
  using ApplyEffect = Gdiplus::Status(WINAPI*)(GpBitmap*, void*, RECT*, BOOL, void**, INT*);
  using DeleteEffect = Gdiplus::Status(WINAPI*)(void*);
  // All four stay null when gdiplus.dll is not already loaded in the process or does not export
  // the function.
  CreateEffect create = nullptr;
  SetParameters setParameters = nullptr;
  ApplyEffect apply = nullptr;
  DeleteEffect destroy = nullptr;

  static const EffectApi& get() {
    // Resolved once, on the first call, by a function-local static; later calls return the same
    // table.
    static const EffectApi api = [] {
      EffectApi a;
      if (HMODULE m = GetModuleHandleW(L"gdiplus.dll")) {
        a.create = reinterpret_cast<CreateEffect>(
            reinterpret_cast<void*>(GetProcAddress(m, "GdipCreateEffect")));
        a.setParameters = reinterpret_cast<SetParameters>(
            reinterpret_cast<void*>(GetProcAddress(m, "GdipSetEffectParameters")));
        a.apply = reinterpret_cast<ApplyEffect>(
            reinterpret_cast<void*>(GetProcAddress(m, "GdipBitmapApplyEffect")));
        a.destroy = reinterpret_cast<DeleteEffect>(
            reinterpret_cast<void*>(GetProcAddress(m, "GdipDeleteEffect")));
      }
      return a;
    }();
    return api;
  }
  // A partial set counts as absent, so systemBlur never calls a null pointer.
  bool complete() const { return create && setParameters && apply && destroy; }
};

// {633C80A4-1843-482b-9EF2-BE2834C5FDD4}
const GUID blurEffect = {
    0x633C80A4, 0x1843, 0x482B, {0x9E, 0xF2, 0xBE, 0x28, 0x34, 0xC5, 0xFD, 0xD4}};

bool systemBlur(GpBitmap* bitmap, float radius, bool expandEdge) {
  const EffectApi& api = EffectApi::get();
  if (!api.complete()) return false;
  void* effect = nullptr;
  // Any false return from here leaves the bitmap untouched and sends blurBitmap to ownBlur, as on
  // Wine, whose functions report failure.
  if (!gdip::ok(api.create(blurEffect, &effect)) || !effect) return false;
  // Same layout as GDI+'s BlurParams: a float radius followed by a BOOL.
  struct {
    float radius;
    BOOL expandEdge;
  } params{radius, expandEdge ? TRUE : FALSE};
  bool ok = gdip::ok(api.setParameters(effect, &params, sizeof params));
  if (ok) {
    void* aux = nullptr;
    INT auxSize = 0;
    // A null rectangle applies the effect to the whole bitmap; any auxiliary buffer returned is
    // freed with GdipFree.
    ok = gdip::ok(api.apply(bitmap, effect, nullptr, FALSE, &aux, &auxSize));
    if (aux) Gdiplus::DllExports::GdipFree(aux);
  }
  // Runs whether or not the parameters or the apply step succeeded, so the effect object is
  // deleted on every path after creation.
  api.destroy(effect);
  return ok;
}

// Stride may be larger than width × 4 or negative, so rows are copied one by one into a packed
// buffer and back. For a 958-pixel-wide bitmap each row is 3832 bytes.
bool ownBlur(GpBitmap* bitmap, float radius, unsigned width, unsigned height) {
  Gdiplus::Rect area(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  if (!gdip::ok(Gdiplus::DllExports::GdipBitmapLockBits(
          bitmap, &area, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite,
          PixelFormat32bppPARGB, &data)))
    return false;
  const size_t rowBytes = size_t(width) * 4;
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (unsigned y = 0; y < height; ++y)
    std::memcpy(&pixels[size_t(y) * width],
                static_cast<char*>(data.Scan0) + ptrdiff_t(y) * data.Stride, rowBytes);
  blurPremultiplied(pixels.data(), int(width), int(height), radius);
  for (unsigned y = 0; y < height; ++y)
    std::memcpy(static_cast<char*>(data.Scan0) + ptrdiff_t(y) * data.Stride,
                &pixels[size_t(y) * width], rowBytes);
  // The written pixels reach the bitmap only on unlock; the unlock status is the result.
  return gdip::ok(Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap, &data));
}

// Gaussian blur of the whole bitmap: the GDI+ 1.1 effect where the system
// has it, else our own blur of the same radius.
bool blurBitmap(gdip::Image& image, float radius, bool expandEdge) {
  // Null when no bitmap was created, which gives false without trying either blur.
  auto* bitmap = static_cast<GpBitmap*>(image.get());
  if (!bitmap) return false;
  if (systemBlur(bitmap, radius, expandEdge)) return true;
  return ownBlur(bitmap, radius, image.width(), image.height());
}

}  // namespace

namespace {

// Grows the canvas by the radius on every side so the blur has room to spread: 918 × 627 with
// radius 20 gives 958 × 667, with the black rectangle at (20, 20).
gdip::Image shadowBitmap(int width, int height, int radius) {
  gdip::Image bitmap;
  if (!bitmap.createBitmap(width + 2 * radius, height + 2 * radius)) return {};
  {
    // Scoped so the graphics object ends before the blur works on the bitmap's pixels.
    gdip::Graphics graphics;
    graphics.fromImage(bitmap);
    gdip::SolidBrush brush(0xFF000000u);  // opaque black
    graphics.fillRectangle(brush, float(radius), float(radius), float(width), float(height));
  }
  // The result is not checked: when both blurs fail, the picture is the sharp black rectangle.
  blurBitmap(bitmap, float(radius), true);
  return bitmap;
}

}  // namespace

// What the shadow window shows: the shadow with the part under the target
// made fully transparent. The window's region already leaves that part
// out where the system clips layered windows to their region; where it
// does not (Wine), the clear pixels keep the target visible and clickable.
Bytes hollowShadowPicture(int width, int height, int size) {
  gdip::Image bitmap = shadowBitmap(width, height, size);
  if (!bitmap) return {};
  {
    gdip::Graphics graphics;
    graphics.fromImage(bitmap);
    // Copy mode makes the brush's zero alpha replace the pixels; blending a fully transparent
    // colour would leave them unchanged.
    graphics.setSourceCopy();
    gdip::SolidBrush clear(0);
    graphics.fillRectangle(clear, float(size), float(size), float(width), float(height));
  }
  // PNG keeps the alpha channel that showLayeredPng draws with.
  return bitmap.saveToBytes(gdip::pngFormat);
}

Bytes makeShadowMask(int width, int height, int size) {
  gdip::Image bitmap;
  // Same size as the shadow picture, so the mask's hole sits exactly under the target.
  if (!bitmap.createBitmap(width + 2 * size, height + 2 * size)) return {};
  {
    gdip::Graphics graphics;
    graphics.fromImage(bitmap);
    // Fully opaque, so the hole's pixels equal the key colour that shapeFromPicture compares with.
    gdip::SolidBrush white(0xFFFFFFFFu), hole(toArgb(magenta, 255));
    graphics.fillRectangle(white, 0, 0, float(width + 2 * size), float(height + 2 * size));
    graphics.fillRectangle(hole, float(size), float(size), float(width), float(height));
  }
  return bitmap.saveToBytes(gdip::bmpFormat);
}

HWND createShadowWindow(HWND owner, int width, int height) {
  // The standard dialog class, created far off-screen; owned by the target, so it stays above it
  // in z-order.
  return CreateWindowExW(0, L"#32770", L"", WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, -10000,
                         -10000, width, height, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void showLayeredPng(HWND window, const Bytes& png) {
  gdip::Image image;
  image.fromBytes(png);
  const int w = static_cast<int>(image.width());
  const int h = static_cast<int>(image.height());
  // Gives the window the picture's size before the layered update; the position is kept.
  SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE);
  SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED);

  win32::WindowDc windowDc(window);
  win32::UniqueMemDc memory(CreateCompatibleDC(windowDc.get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Positive height makes the DIB bottom-up; GDI+ draws through the DC, so the picture comes out
  // upright.
  info.bmiHeader.biSizeImage = static_cast<DWORD>(w * h * 4);
  void* bits = nullptr;
  win32::UniqueBitmap dib(
      CreateDIBSection(windowDc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  win32::SelectGuard select(memory.get(), dib.get());
  {
    gdip::Graphics graphics;
    graphics.fromDc(memory.get());
    graphics.drawImage(image.get(), 0, 0, float(w), float(h));
  }
  image.reset();
  SIZE extent{w, h};
  POINT origin{0, 0};
  // Constant alpha 255 with AC_SRC_ALPHA lets each pixel's own alpha alone set its transparency.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(window, windowDc.get(), nullptr, &extent, memory.get(), &origin, 0, &blend,
                      ULW_ALPHA);
}

// WS_EX_TRANSPARENT together with WS_EX_LAYERED sends mouse input through to whatever lies below.
void makeClickThrough(HWND window) {
  SetWindowLongPtrW(window, GWL_EXSTYLE,
                    GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT | WS_EX_LAYERED);
}

void WindowShadow::readTargetRect() {
  // Screen coordinates of the whole window, frame included.
  GetWindowRect(target_, &targetRect_);
}

void WindowShadow::placeShadow() {
  const int w = targetRect_.right - targetRect_.left;
  const int h = targetRect_.bottom - targetRect_.top;
  // The shadow extends shadowSize_ on each side: a target at (100, 50) of 918 × 627 with size 20
  // gives a shadow at (80, 30) of 958 × 667.
  MoveWindow(shadowWindow_, targetRect_.left - shadowSize_, targetRect_.top - shadowSize_,
             w + 2 * shadowSize_, h + 2 * shadowSize_, FALSE);
}

void WindowShadow::showShadow(const Bytes& picture) {
  showLayeredPng(shadowWindow_, picture);
  // The layered picture is set first, then the mask resizes the window to the same size, strips
  // any frame and clips it; only then is it made click-through and shown.
  shape_.shapeFromPicture(shadowWindow_, maskPicture_, magenta, true);
  makeClickThrough(shadowWindow_);
  ShowWindow(shadowWindow_, SW_SHOW);
}

void WindowShadow::attach(HWND target, int size) {
  // Nonzero after a completed attach, until destroyShadow resets it.
  if (attached_ != 0) return;
  target_ = target;
  shadowSize_ = size;
  readTargetRect();
  const int w = targetRect_.right - targetRect_.left;
  const int h = targetRect_.bottom - targetRect_.top;
  const Bytes picture = hollowShadowPicture(w, h, size);
  maskPicture_ = makeShadowMask(w, h, size);
  shadowWindow_ = createShadowWindow(target, w + 2 * size, h + 2 * size);
  // Hidden until it has been placed and given its picture.
  ShowWindow(shadowWindow_, SW_HIDE);
  placeShadow();
  showShadow(picture);
  // Set before the procedure is replaced, so the first message through forwardingProc already
  // finds the object.
  SetPropW(target, shadowObjectProperty, this);
  previousProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowShadow::forwardingProc)));
  ++attached_;
}

WindowShadow::~WindowShadow() {
  // Only restores the saved procedure while ours is still installed; otherwise a procedure set on
  // the target afterwards would be removed.
  if (target_ && IsWindow(target_) && GetPropW(target_, shadowObjectProperty) == this) {
    if (GetWindowLongPtrW(target_, GWLP_WNDPROC) ==
        reinterpret_cast<LONG_PTR>(&WindowShadow::forwardingProc))
      SetWindowLongPtrW(target_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
    RemovePropW(target_, shadowObjectProperty);
  }
  if (shadowWindow_ && IsWindow(shadowWindow_)) DestroyWindow(shadowWindow_);
}

// Resets attached_, so attach can run again and refreshShadow stops rebuilding; shadowWindow_
// keeps the old handle.
BOOL WindowShadow::destroyShadow() {
  const BOOL result = DestroyWindow(shadowWindow_);
  attached_ = 0;
  return result;
}

void WindowShadow::refresh(std::optional<int> size) {
  // Without a size, the size from attach or the last refresh is kept.
  if (size) shadowSize_ = *size;
  readTargetRect();
  const int w = targetRect_.right - targetRect_.left;
  const int h = targetRect_.bottom - targetRect_.top;
  const Bytes picture = hollowShadowPicture(w, h, shadowSize_);
  maskPicture_ = makeShadowMask(w, h, shadowSize_);
  placeShadow();
  showShadow(picture);
}

LRESULT WindowShadow::handleTargetMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only moves are followed here; a new size needs refresh to rebuild the pictures.
  if (message == WM_MOVE) {
    readTargetRect();
    placeShadow();
  } else if (message == WM_CLOSE) {
    destroyShadow();
  }
  // The message always goes on to the target's own procedure; the shadow never consumes it.
  if (!previousProc_) return DefWindowProcW(window, message, wParam, lParam);
  return CallWindowProcW(previousProc_, window, message, wParam, lParam);
}

LRESULT CALLBACK WindowShadow::forwardingProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* shadow = static_cast<WindowShadow*>(GetPropW(window, shadowObjectProperty));
  if (!shadow) return DefWindowProcW(window, message, wParam, lParam);
  // The property is removed on the last message; the message itself is still handed on.
  if (message == WM_NCDESTROY) RemovePropW(window, shadowObjectProperty);
  return shadow->handleTargetMessage(window, message, wParam, lParam);
}

}  // namespace pimsor::ui
