#pragma once
// Everything the program draws with GDI+, in one place: the start-up, the
// decoding of pictures, high-quality scaling, and thin owners over the flat
// interface for the layered windows and the shadow.
#include <windows.h>
#include <objidl.h>

#include <algorithm>

// The SDK headers expect min and max, which NOMINMAX hides.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/text.h"

namespace pimsor::win32 {

// Starts GDI+ for the process, once; it stays up until the process ends.
// False when it could not be started.
bool startGdiplus();

// Decodes image-file bytes (PNG, JPEG, BMP) into a bitmap that owns a copy
// of its pixels, so the bytes may go away. Null for empty or bad data.
std::unique_ptr<Gdiplus::Bitmap> decodeImage(std::string_view bytes);

// A copy of `image` at width × height, filtered for the best quality a
// reduction can have (bicubic over the whole source); null on failure.
std::unique_ptr<Gdiplus::Bitmap> scaleImage(Gdiplus::Bitmap& image, int width, int height);

// The picture of `bytes` at width × height as a 24-bit BMP file; the bytes
// themselves when the picture already has that size, cannot be read, or no
// size is given.
Bytes bmpAtSize(const Bytes& bytes, int width, int height);

}  // namespace pimsor::win32

namespace pimsor::gdip {

using Gdiplus::GpBitmap;
using Gdiplus::GpImage;

inline bool ok(Gdiplus::Status status) {
  return status == Gdiplus::Ok;
}

// Image format identifiers of the encoders used here.
extern const GUID pngFormat;  // {B96B3CAF-0728-11D3-9D7B-0000F81EF32E}
extern const GUID bmpFormat;  // {B96B3CAB-0728-11D3-9D7B-0000F81EF32E}
// The time frame dimension of animated pictures.
extern const GUID timeDimension;  // {6AEDBD6D-3FB5-418A-83A6-7F45229DC872}

// A stream over movable global memory that the stream does not free: the
// memory lives exactly as long as this object.
class MemoryStream {
 public:
  MemoryStream() = default;
  ~MemoryStream() { close(); }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  // Over a copy of `bytes`.
  bool open(const Bytes& bytes);
  // Empty and growable, for saving into.
  bool openEmpty();
  void close();
  IStream* get() const { return stream_; }
  // What was written: the bytes up to the stream's size.
  Bytes written() const;

 private:
  HGLOBAL memory_ = nullptr;
  IStream* stream_ = nullptr;
};

// One GDI+ image or bitmap, with the stream it was loaded from when that
// is ours: GDI+ may read the picture from it whenever the image is drawn.
class Image {
 public:
  Image() = default;
  ~Image() { reset(); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;

  bool fromBytes(const Bytes& bytes);
  // A width × height 32-bit ARGB bitmap, fully transparent.
  bool createBitmap(int width, int height);
  bool selectFrame(const GUID& dimension, unsigned index);
  unsigned width() const;
  unsigned height() const;
  // Encodes with the first encoder of `format`; empty on failure.
  Bytes saveToBytes(const GUID& format) const;

  GpImage* get() const { return image_; }
  explicit operator bool() const { return image_ != nullptr; }
  void reset();
  // Hands the image (and the memory it reads from) to the process: it is
  // never disposed. For pictures that must outlive every owner in sight.
  GpImage* keepForProcess();

 private:
  GpImage* image_ = nullptr;
  std::unique_ptr<MemoryStream> stream_;
};

class SolidBrush {
 public:
  explicit SolidBrush(uint32_t argb);
  ~SolidBrush();
  SolidBrush(const SolidBrush&) = delete;
  SolidBrush& operator=(const SolidBrush&) = delete;
  Gdiplus::GpBrush* get() const { return brush_; }

 private:
  Gdiplus::GpBrush* brush_ = nullptr;
};

class Pen {
 public:
  // `width` in world units.
  Pen(uint32_t argb, float width);
  ~Pen();
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;
  Gdiplus::GpPen* get() const { return pen_; }

 private:
  Gdiplus::GpPen* pen_ = nullptr;
};

class Font {
 public:
  Font() = default;
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  // The window's own font (WM_GETFONT); nothing when it has none.
  bool fromWindow(HWND window);
  // Style from weight, italic, underline and strike-out; family from the
  // face name; size = |height| in pixels.
  bool fromGdiFont(HFONT font);
  Gdiplus::GpFont* get() const { return font_; }

 private:
  Gdiplus::GpFont* font_ = nullptr;
};

class StringFormat {
 public:
  StringFormat(int flags, LANGID language);
  ~StringFormat();
  StringFormat(const StringFormat&) = delete;
  StringFormat& operator=(const StringFormat&) = delete;
  bool setAligns(Gdiplus::StringAlignment align, Gdiplus::StringAlignment lineAlign);
  Gdiplus::GpStringFormat* get() const { return format_; }

 private:
  Gdiplus::GpStringFormat* format_ = nullptr;
};

class Graphics {
 public:
  Graphics() = default;
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  bool fromImage(const Image& image);
  bool fromDc(HDC dc);

  // Later drawing replaces pixels, alpha included, instead of blending.
  bool setSourceCopy();
  // Pictures drawn at another size are filtered for the best quality.
  bool setHighQualityScaling();
  bool fillRectangle(const SolidBrush& brush, float x, float y, float w, float h);
  bool drawRectangle(const Pen& pen, float x, float y, float w, float h);
  bool drawLine(const Pen& pen, float x1, float y1, float x2, float y2);
  // The whole image into the rectangle.
  bool drawImage(GpImage* image, float x, float y, float w, float h);
  // The part (sx, sy, sw, sh) of the image at (x, y), in `unit`.
  bool drawImagePart(GpImage* image, float x, float y, float sx, float sy, float sw, float sh,
                     Gdiplus::Unit unit);
  bool drawString(const std::wstring& text, const Font& font, const Gdiplus::RectF& layout,
                  const StringFormat& format, const SolidBrush& brush);
  Gdiplus::GpGraphics* get() const { return graphics_; }

 private:
  Gdiplus::GpGraphics* graphics_ = nullptr;
};

}  // namespace pimsor::gdip
