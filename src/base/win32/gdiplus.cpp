#include "base/win32/gdiplus.h"

#include <shlwapi.h>

namespace pimsor::win32 {

namespace {

struct ComRelease {
  void operator()(IUnknown* p) const {
    if (p) p->Release();
  }
};

}  // namespace

std::unique_ptr<Gdiplus::Bitmap> decodeImage(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  std::unique_ptr<IStream, ComRelease> stream(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
  if (!stream) return nullptr;
  Gdiplus::Bitmap decoded(stream.get());
  if (decoded.GetLastStatus() != Gdiplus::Ok) return nullptr;
  // A bitmap made from a stream keeps reading it; copy the pixels out.
  auto copy = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(decoded.GetWidth()),
                                                static_cast<INT>(decoded.GetHeight()),
                                                PixelFormat32bppARGB);
  if (copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  {
    Gdiplus::Graphics g(copy.get());
    g.DrawImage(&decoded, 0, 0, static_cast<INT>(decoded.GetWidth()),
                static_cast<INT>(decoded.GetHeight()));
  }
  return copy;
}

}  // namespace pimsor::win32
