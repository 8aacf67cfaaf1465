#pragma once
// GDI+ C++ classes under NOMINMAX: the SDK headers expect min and max.
#include <windows.h>
#include <objidl.h>

#include <algorithm>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <memory>
#include <string_view>

namespace pimsor::win32 {

// Decodes image-file bytes (PNG, JPEG, BMP) into a bitmap that owns a copy
// of its pixels, so the bytes may go away. Null for empty or bad data.
std::unique_ptr<Gdiplus::Bitmap> decodeImage(std::string_view bytes);

}  // namespace pimsor::win32
