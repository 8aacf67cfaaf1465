#pragma once
// Thin owners over the GDI+ flat interface for what the skinned windows
// and the shadow draw. Every call records its status in one module-wide
// value; actions return true when that status is Ok.
#include <windows.h>
// GDI+ needs the COM declarations first.
#include <objidl.h>

#include <gdiplus.h>

#include <memory>
#include <string>

#include "base/text.h"

namespace pimsor::ui::gdip {

using Gdiplus::GpBitmap;
using Gdiplus::GpImage;

Gdiplus::Status lastStatus();
// Stores `status` as the last status; true when it is Ok.
bool record(Gdiplus::Status status);

// Image format identifiers of the encoders used here.
extern const GUID pngFormat;  // {B96B3CAF-0728-11D3-9D7B-0000F81EF32E}
extern const GUID bmpFormat;  // {B96B3CAB-0728-11D3-9D7B-0000F81EF32E}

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
  // Gaussian blur of the whole bitmap: the GDI+ 1.1 effect where the
  // system has it, else our own blur of the same radius.
  bool blur(float radius, bool expandEdge);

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

class Graphics;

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

}  // namespace pimsor::ui::gdip
