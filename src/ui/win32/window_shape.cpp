#include "ui/win32/window_shape.h"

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

  HDC windowDc = GetDC(window);
  const int w = MulDiv(himetricWidth, GetDeviceCaps(windowDc, LOGPIXELSX), 2540);
  const int h = MulDiv(himetricHeight, GetDeviceCaps(windowDc, LOGPIXELSY), 2540);
  win32::UniqueMemDc dc(CreateCompatibleDC(windowDc));
  win32::UniqueBitmap bitmap(CreateCompatibleBitmap(windowDc, w, h));
  ReleaseDC(window, windowDc);
  // What a fresh memory DC holds is the stock 1 × 1 bitmap; it is never
  // selected back, the DC is deleted with our bitmap in it.
  SelectObject(dc.get(), bitmap.get());
  ole.get()->Render(dc.get(), 0, 0, w, h, 0, himetricHeight, himetricWidth, -himetricHeight,
                    nullptr);

  pictureDc_ = std::move(dc);
  pictureBitmap_ = std::move(bitmap);
  width_ = w;
  height_ = h;

  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE,
                    style & ~static_cast<LONG_PTR>(WS_BORDER | WS_THICKFRAME | WS_CAPTION));
  SetWindowPos(window, nullptr, 0, 0, w, h,
               SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
  if (!makeRegion) return 1;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(w * h * 4);
  std::vector<uint32_t> pixels(static_cast<size_t>(w > 0 && h > 0 ? w * h : 0));
  if (pixels.empty() || GetDIBits(pictureDc_.get(), pictureBitmap_.get(), 0, static_cast<UINT>(h),
                                  pixels.data(), &info, DIB_RGB_COLORS) == 0)
    return 0;

  HRGN region = nullptr;
  for (const RunRect& run : regionRuns(pixels.data(), w, h, true, swapRedBlue(keyColour))) {
    HRGN piece = CreateRectRgn(run.left, run.top, run.right, run.bottom);
    if (!region) {
      region = piece;
    } else {
      CombineRgn(region, region, piece, RGN_OR);
      DeleteObject(piece);
    }
  }
  // The system owns the region from here on; none at all leaves the
  // window unclipped.
  SetWindowRgn(window, region, TRUE);
  return 1;
}

void WindowShape::paintPicture(HDC dc) const {
  if (dc && pictureDc_) BitBlt(dc, 0, 0, width_, height_, pictureDc_.get(), 0, 0, SRCCOPY);
}

}  // namespace pimsor::ui
