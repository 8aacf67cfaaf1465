#pragma once
// Gives a window the size and outline of a picture: every pixel that is
// not the key colour belongs to the window's region.
#include <windows.h>

#include "base/text.h"
#include "base/win32/handles.h"

namespace pimsor::ui {

class WindowShape {
 public:
  // Renders the picture, strips the window's frame and sizes the window
  // to it; with makeRegion also clips the window to the non-key pixels.
  // 1 on success, 0 if the window or the picture is unusable.
  int shapeFromPicture(HWND window, const Bytes& picture, COLORREF keyColour, bool makeRegion);
  int width() const { return width_; }
  int height() const { return height_; }
  HDC pictureDc() const { return pictureDc_.get(); }

 private:
  int width_ = 0;
  int height_ = 0;
  win32::UniqueBitmap pictureBitmap_;  // declared first: the DC goes first
  win32::UniqueMemDc pictureDc_;
};

}  // namespace pimsor::ui
