/*
 * Gives the program its GDI+ drawing. decodeImage turns image bytes into a bitmap owning its
 * pixels, scaleImage resizes one with bicubic filtering, and bmpAtSize chains both, flattens to
 * 24-bit and encodes BMP, handing back the input bytes on any failure. The gdip classes own
 * flat-interface handles and free them in their destructors. MemoryStream puts global memory
 * behind an IStream for loading and saving; Image keeps the stream it loaded from beside the
 * image, and saveToBytes encodes into an empty MemoryStream read back through written(). Graphics
 * draws onto an Image or DC with this file's brushes, pens, fonts and formats, reporting each call
 * through ok().
 */
#include "base/win32/gdiplus.h"

#include <shlwapi.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace pimsor::win32 {

namespace {

// Deleter for a unique_ptr over a COM stream, so the stream is released on every early return.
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
  // Declared after the stream, so it is destroyed first and never outlives what it reads from.
  Gdiplus::Bitmap decoded(stream.get());
  if (decoded.GetLastStatus() != Gdiplus::Ok) return nullptr;
  // A bitmap made from a stream keeps reading it; copy the pixels out.
  auto copy = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(decoded.GetWidth()),
                                                static_cast<INT>(decoded.GetHeight()),
                                                PixelFormat32bppARGB);
  if (copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  {
    // Scoped so the Graphics is gone, its drawing finished, before the copy is handed out.
    Gdiplus::Graphics g(copy.get());
    g.DrawImage(&decoded, 0, 0, static_cast<INT>(decoded.GetWidth()),
                static_cast<INT>(decoded.GetHeight()));
  }
  return copy;
}

std::unique_ptr<Gdiplus::Bitmap> scaleImage(Gdiplus::Bitmap& image, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto scaled = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  if (scaled->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Graphics g(scaled.get());
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  // Without mirrored edges the filter reads transparent pixels beyond the
  // border and darkens it.
  Gdiplus::ImageAttributes edges;
  edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  const auto w = static_cast<INT>(image.GetWidth()), h = static_cast<INT>(image.GetHeight());
  // The whole source, in pixels, is stretched onto the whole target; the mirrored wrap only
  // affects how edge pixels are filtered.
  if (g.DrawImage(&image, Gdiplus::Rect(0, 0, width, height), 0, 0, w, h, Gdiplus::UnitPixel,
                  &edges) != Gdiplus::Ok)
    return nullptr;
  return scaled;
}

Bytes bmpAtSize(const Bytes& bytes, int width, int height) {
  // A call such as bmpAtSize(bytes, 0, 32) gives back the bytes unchanged, in whatever format they
  // were.
  if (width <= 0 || height <= 0) return bytes;
  auto image = decodeImage(bytes);
  if (!image || (static_cast<int>(image->GetWidth()) == width &&
                 static_cast<int>(image->GetHeight()) == height))
    return bytes;
  auto scaled = scaleImage(*image, width, height);
  if (!scaled) return bytes;
  // A 24-bit copy: the BMP encoder would keep the alpha channel otherwise,
  // which the OLE picture loader does not read.
  Gdiplus::Bitmap opaque(width, height, PixelFormat24bppRGB);
  {
    Gdiplus::Graphics g(&opaque);
    g.DrawImage(scaled.get(), 0, 0, width, height);
  }
  gdip::MemoryStream out;
  UINT count = 0, size = 0;
  // The output stream is opened before the encoder list is read; either failing returns the input
  // bytes.
  if (!out.openEmpty() || Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok) return bytes;
  // GDI+ asks for `size` bytes, which hold `count` ImageCodecInfo entries together with the
  // strings they point to.
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return bytes;
  for (UINT i = 0; i < count; ++i) {
    if (IsEqualGUID(codecs[i].FormatID, gdip::bmpFormat)) {
      if (opaque.Save(out.get(), &codecs[i].Clsid, nullptr) != Gdiplus::Ok) return bytes;
      // Save wrote into the stream; written() copies out exactly the stream's size.
      return out.written();
    }
  }
  return bytes;
}

bool startGdiplus() {
  // A function-local static, so the lambda runs once even with several threads; the token is never
  // handed to GdiplusShutdown.
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

}  // namespace pimsor::win32

namespace pimsor::gdip {

namespace flat = Gdiplus::DllExports;

const GUID pngFormat = {
    0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID bmpFormat = {
    0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID timeDimension = {
    0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};

// ---- MemoryStream

bool MemoryStream::open(const Bytes& bytes) {
  close();
  // Empty input still gets one byte, and SetSize below trims the stream back to zero.
  memory_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.empty() ? 1 : bytes.size());
  if (!memory_) return false;
  if (void* p = GlobalLock(memory_)) {
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(memory_);
  }
  // FALSE: releasing the stream leaves the memory alone; close() frees it.
  if (FAILED(CreateStreamOnHGlobal(memory_, FALSE, &stream_))) {
    close();
    return false;
  }
  // The stream's size is the allocation's; keep it to the bytes given.
  ULARGE_INTEGER size;
  size.QuadPart = bytes.size();
  stream_->SetSize(size);
  return true;
}

bool MemoryStream::openEmpty() {
  close();
  // Zero bytes but movable, so the stream can reallocate the block as it is written to.
  memory_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
  if (!memory_) return false;
  if (FAILED(CreateStreamOnHGlobal(memory_, FALSE, &stream_))) {
    close();
    return false;
  }
  return true;
}

void MemoryStream::close() {
  // The stream goes first, as it still refers to the memory freed below.
  if (stream_) stream_->Release();
  stream_ = nullptr;
  if (memory_) GlobalFree(memory_);
  memory_ = nullptr;
}

Bytes MemoryStream::written() const {
  if (!stream_) return {};
  STATSTG stat{};
  // The stream's logical size; the global block may be larger, so GlobalSize alone would add
  // trailing bytes.
  if (FAILED(stream_->Stat(&stat, STATFLAG_NONAME))) return {};
  HGLOBAL memory = nullptr;
  // Growing the stream may reallocate the block, so the handle is asked of the stream instead of
  // taken from memory_.
  if (FAILED(GetHGlobalFromStream(stream_, &memory)) || !memory) return {};
  const size_t size = static_cast<size_t>(stat.cbSize.QuadPart);
  if (size > GlobalSize(memory)) return {};
  Bytes out;
  if (const void* p = GlobalLock(memory)) {
    out.assign(static_cast<const char*>(p), size);
    GlobalUnlock(memory);
  }
  return out;
}

// ---- Image

Image::Image(Image&& other) noexcept
    : image_(std::exchange(other.image_, nullptr)), stream_(std::move(other.stream_)) {}

Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    reset();
    image_ = std::exchange(other.image_, nullptr);
    stream_ = std::move(other.stream_);
  }
  return *this;
}

void Image::reset() {
  // The image first: it may still read from the stream.
  if (image_) flat::GdipDisposeImage(image_);
  image_ = nullptr;
  stream_.reset();
}

// Afterwards this Image is empty, and its destructor frees nothing.
GpImage* Image::keepForProcess() {
  // Deliberately never freed: the image and its memory live until the
  // process ends, like the GDI+ start-up itself.
  stream_.release();
  return std::exchange(image_, nullptr);
}

bool Image::fromBytes(const Bytes& bytes) {
  // A failed load below leaves the Image empty instead of holding the previous picture.
  reset();
  auto stream = std::make_unique<MemoryStream>();
  // A stream that could not be made is reported as out of memory, which ok() turns into false.
  if (!stream->open(bytes)) return ok(Gdiplus::OutOfMemory);
  GpImage* image = nullptr;
  // On failure the new stream is destroyed at return; it is moved in only beside a loaded image.
  if (!ok(flat::GdipLoadImageFromStream(stream->get(), &image)) || !image) return false;
  image_ = image;
  stream_ = std::move(stream);
  return true;
}

bool Image::createBitmap(int width, int height) {
  reset();
  GpBitmap* bitmap = nullptr;
  // Stride 0 and no pixel pointer let GDI+ allocate the pixels itself, so no stream is kept.
  if (!ok(flat::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr,
                                          &bitmap)))
    return false;
  image_ = bitmap;
  return true;
}

bool Image::selectFrame(const GUID& dimension, unsigned index) {
  return ok(flat::GdipImageSelectActiveFrame(image_, &dimension, index));
}

unsigned Image::width() const {
  UINT w = 0;
  // The status is not checked: a failed call leaves w at 0.
  flat::GdipGetImageWidth(image_, &w);
  return w;
}

unsigned Image::height() const {
  UINT h = 0;
  flat::GdipGetImageHeight(image_, &h);
  return h;
}

namespace {

bool findEncoder(const GUID& format, CLSID& encoder) {
  UINT count = 0, size = 0;
  // A size of 0 means there are no encoders to search.
  if (!ok(flat::GdipGetImageEncodersSize(&count, &size)) || size == 0) return false;
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (!ok(flat::GdipGetImageEncoders(count, size, codecs))) return false;
  for (UINT i = 0; i < count; ++i) {
    if (IsEqualGUID(codecs[i].FormatID, format)) {
      encoder = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

Bytes Image::saveToBytes(const GUID& format) const {
  CLSID encoder;
  // No image and no encoder both give empty bytes, as do the failures below.
  if (!image_ || !findEncoder(format, encoder)) return {};
  MemoryStream out;
  if (!out.openEmpty()) return {};
  if (!ok(flat::GdipSaveImageToStream(image_, out.get(), &encoder, nullptr))) return {};
  return out.written();
}

// ---- brushes, pens, fonts, formats

SolidBrush::SolidBrush(uint32_t argb) {
  Gdiplus::GpSolidFill* fill = nullptr;
  // On failure brush_ stays null and the destructor deletes nothing.
  if (ok(flat::GdipCreateSolidFill(argb, &fill))) brush_ = fill;
}
SolidBrush::~SolidBrush() {
  if (brush_) flat::GdipDeleteBrush(brush_);
}

Pen::Pen(uint32_t argb, float width) {
  flat::GdipCreatePen1(argb, width, Gdiplus::UnitWorld, &pen_);
}
Pen::~Pen() {
  if (pen_) flat::GdipDeletePen(pen_);
}

Font::~Font() {
  if (font_) flat::GdipDeleteFont(font_);
}

bool Font::fromWindow(HWND window) {
  return fromGdiFont(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
}

bool Font::fromGdiFont(HFONT font) {
  if (!font) return false;
  LOGFONTW log{};
  if (!GetObjectW(font, sizeof log, &log)) return false;
  int style = 0;
  // Only these two weights count as bold: 400 or 800 give no bold style.
  if (log.lfWeight == 600 || log.lfWeight == 700) style |= Gdiplus::FontStyleBold;
  if (log.lfItalic == 1) style |= Gdiplus::FontStyleItalic;
  if (log.lfUnderline == 1) style |= Gdiplus::FontStyleUnderline;
  if (log.lfStrikeOut == 1) style |= Gdiplus::FontStyleStrikeout;
  Gdiplus::GpFontFamily* family = nullptr;
  if (!ok(flat::GdipCreateFontFamilyFromName(log.lfFaceName, nullptr, &family))) return false;
  Gdiplus::GpFont* created = nullptr;
  // The magnitude is used as the pixel size, so heights -12 and 12 both give a 12-pixel font.
  const bool made = ok(flat::GdipCreateFont(family, static_cast<float>(std::abs(log.lfHeight)),
                                            style, Gdiplus::UnitPixel, &created));
  // The family is freed whether or not the font was made.
  flat::GdipDeleteFontFamily(family);
  if (!made) return false;
  // The previous font is replaced only once the new one exists, so a failure keeps it.
  if (font_) flat::GdipDeleteFont(font_);
  font_ = created;
  return true;
}

StringFormat::StringFormat(int flags, LANGID language) {
  flat::GdipCreateStringFormat(flags, language, &format_);
}
StringFormat::~StringFormat() {
  if (format_) flat::GdipDeleteStringFormat(format_);
}
bool StringFormat::setAligns(Gdiplus::StringAlignment align, Gdiplus::StringAlignment lineAlign) {
  return ok(flat::GdipSetStringFormatAlign(format_, align)) &&
         ok(flat::GdipSetStringFormatLineAlign(format_, lineAlign));
}

// ---- Graphics

Graphics::~Graphics() {
  if (graphics_) flat::GdipDeleteGraphics(graphics_);
}

bool Graphics::fromImage(const Image& image) {
  return ok(flat::GdipGetImageGraphicsContext(image.get(), &graphics_));
}

bool Graphics::fromDc(HDC dc) {
  return ok(flat::GdipCreateFromHDC(dc, &graphics_));
}

bool Graphics::setSourceCopy() {
  return ok(flat::GdipSetCompositingMode(graphics_, Gdiplus::CompositingModeSourceCopy));
}

bool Graphics::setHighQualityScaling() {
  return ok(flat::GdipSetInterpolationMode(graphics_,
                                           Gdiplus::InterpolationModeHighQualityBicubic)) &&
         ok(flat::GdipSetPixelOffsetMode(graphics_, Gdiplus::PixelOffsetModeHalf));
}

bool Graphics::fillRectangle(const SolidBrush& brush, float x, float y, float w, float h) {
  return ok(flat::GdipFillRectangle(graphics_, brush.get(), x, y, w, h));
}

bool Graphics::drawRectangle(const Pen& pen, float x, float y, float w, float h) {
  return ok(flat::GdipDrawRectangle(graphics_, pen.get(), x, y, w, h));
}

bool Graphics::drawLine(const Pen& pen, float x1, float y1, float x2, float y2) {
  return ok(flat::GdipDrawLine(graphics_, pen.get(), x1, y1, x2, y2));
}

bool Graphics::drawImage(GpImage* image, float x, float y, float w, float h) {
  return ok(flat::GdipDrawImageRect(graphics_, image, x, y, w, h));
}

bool Graphics::drawImagePart(GpImage* image, float x, float y, float sx, float sy, float sw,
                             float sh, Gdiplus::Unit unit) {
  // The source part is read in `unit`; the destination point takes the graphics' own units.
  return ok(flat::GdipDrawImagePointRect(graphics_, image, x, y, sx, sy, sw, sh, unit));
}

bool Graphics::drawString(const std::wstring& text, const Font& font, const Gdiplus::RectF& layout,
                          const StringFormat& format, const SolidBrush& brush) {
  // The length comes from size(), so the text is not cut at an embedded null.
  return ok(flat::GdipDrawString(graphics_, text.c_str(), static_cast<INT>(text.size()), font.get(),
                                 &layout, format.get(), brush.get()));
}

}  // namespace pimsor::gdip
