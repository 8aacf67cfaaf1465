/*
 * Gives a window the size and outline of a picture. shapeFromPicture renders the picture through
 * OlePicture into a memory bitmap sized from its HIMETRIC extent at the window's DPI, and keeps
 * that DC and bitmap as members. It then strips the frame and resizes the window. When asked, it
 * reads the pixels back as 32-bit values, unites one rectangle per run of pixels that are not the
 * key colour into a region, and sets it on the window.
 */
#include "ui/win32/window_shape.h"

#include <utility>
#include <vector>

#include "ui/colour.h"
#include "ui/region_runs.h"
#include "ui/win32/ole_picture.h"

namespace pimsor::ui {

int WindowShape::shapeFromPicture(HWND window, const Bytes& picture, COLORREF keyColour,
                                  bool makeRegion) {
  if (!IsWindow(window)) return 0;
  OlePicture ole(picture);
  if (!ole) return 0;
  OLE_XSIZE_HIMETRIC himetricWidth = 0;
  OLE_YSIZE_HIMETRIC himetricHeight = 0;
  ole.get()->get_Width(&himetricWidth);
  ole.get()->get_Height(&himetricHeight);

  int w = 0, h = 0;
  win32::UniqueMemDc dc;
  win32::UniqueBitmap bitmap;
  {
    win32::WindowDc windowDc(window);
    // HIMETRIC units are 1/100 mm, 2540 to the inch: a picture 25400 units wide at 96 dpi gives
    // 960 pixels.
    w = MulDiv(himetricWidth, GetDeviceCaps(windowDc.get(), LOGPIXELSX), 2540);
    h = MulDiv(himetricHeight, GetDeviceCaps(windowDc.get(), LOGPIXELSY), 2540);
    dc.reset(CreateCompatibleDC(windowDc.get()));
    bitmap.reset(CreateCompatibleBitmap(windowDc.get(), w, h));
  }
  // What a fresh memory DC holds is the stock 1 × 1 bitmap; it is never
  // selected back, the DC is deleted with our bitmap in it.
  SelectObject(dc.get(), bitmap.get());
  // Starting at the source height with a negative extent turns the HIMETRIC y axis, which points
  // up, into the DC's downward one.
  ole.get()->Render(dc.get(), 0, 0, w, h, 0, himetricHeight, himetricWidth, -himetricHeight,
                    nullptr);

  // The DC and bitmap from any earlier call are released here.
  pictureDc_ = std::move(dc);
  pictureBitmap_ = std::move(bitmap);
  width_ = w;
  height_ = h;

  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE,
                    style & ~static_cast<LONG_PTR>(WS_BORDER | WS_THICKFRAME | WS_CAPTION));
  SetWindowPos(window, nullptr, 0, 0, w, h,
               SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
  // Without a region the picture is only rendered and the window resized.
  if (!makeRegion) return 1;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(w * h * 4);
  // A zero or negative size gives an empty buffer and 0, after the window has already been
  // resized.
  std::vector<uint32_t> pixels(static_cast<size_t>(w > 0 && h > 0 ? w * h : 0));
  if (pixels.empty() || GetDIBits(pictureDc_.get(), pictureBitmap_.get(), 0, static_cast<UINT>(h),
                                  pixels.data(), &info, DIB_RGB_COLORS) == 0)
    return 0;

  win32::UniqueRegion region;
  // COLORREF holds red in the low byte while DIB pixels hold blue there, so the key is swapped
  // before it is compared.
  for (const RunRect& run : regionRuns(pixels.data(), w, h, true, swapRedBlue(keyColour))) {
    win32::UniqueRegion piece(CreateRectRgn(run.left, run.top, run.right, run.bottom));
    if (!region)
      region = std::move(piece);
    else
      CombineRgn(region.get(), region.get(), piece.get(), RGN_OR);
  }
  // The system owns a region it accepted; none at all leaves the window
  // unclipped.
  if (SetWindowRgn(window, region.get(), TRUE)) region.release();
  return 1;
}

}  // namespace pimsor::ui
