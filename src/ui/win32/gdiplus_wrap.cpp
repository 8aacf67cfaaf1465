/*
 * Wraps GDI+ flat-interface handles in owning classes and passes most results through record(), so
 * lastStatus() tells only about the last recorded call, which may be one made inside width(),
 * height() or reset(). MemoryStream hands GDI+ an IStream over global memory that the object frees
 * itself, and Image keeps such a stream next to an image decoded from it. Blurring first tries the
 * GDI+ 1.1 effect looked up at run time, then falls back to blurPremultiplied over the locked,
 * premultiplied pixels. Brush, pen, font and format owners delete their handles in their
 * destructors, and Graphics draws with them.
 */
#include "ui/win32/gdiplus_wrap.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "ui/blur.h"

namespace pimsor::ui::gdip {

namespace flat = Gdiplus::DllExports;

namespace {
// Starts at Ok and is overwritten by every recorded call, success or failure, so a later success
// hides an earlier failure.
Gdiplus::Status lastStatusValue = Gdiplus::Ok;
}  // namespace

Gdiplus::Status lastStatus() {
  return lastStatusValue;
}

bool record(Gdiplus::Status status) {
  lastStatusValue = status;
  return status == Gdiplus::Ok;
}

const GUID pngFormat = {
    0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID bmpFormat = {
    0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// ---- MemoryStream

bool MemoryStream::open(const Bytes& bytes) {
  close();
  // An empty input still gets one byte so that a handle exists; the SetSize below brings the
  // stream back to zero length.
  memory_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.empty() ? 1 : bytes.size());
  if (!memory_) return false;
  if (void* p = GlobalLock(memory_)) {
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(memory_);
  }
  // On failure close() frees the allocation; on success close() later releases the stream before
  // freeing the memory it reads.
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
  // The stream grows this zero-byte block as the encoder writes into it.
  memory_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
  if (!memory_) return false;
  if (FAILED(CreateStreamOnHGlobal(memory_, FALSE, &stream_))) {
    close();
    return false;
  }
  return true;
}

void MemoryStream::close() {
  // The stream goes before the memory it reads from.
  if (stream_) stream_->Release();
  stream_ = nullptr;
  if (memory_) GlobalFree(memory_);
  memory_ = nullptr;
}

// The size comes from Stat and not from GlobalSize, because the block can be larger than what was
// written; a size beyond the block, or any failing step, gives empty bytes.
Bytes MemoryStream::written() const {
  if (!stream_) return {};
  STATSTG stat{};
  if (FAILED(stream_->Stat(&stat, STATFLAG_NONAME))) return {};
  HGLOBAL memory = nullptr;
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

// Our own image is disposed before the other's is taken; a self-move changes nothing.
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
  if (image_) record(flat::GdipDisposeImage(image_));
  image_ = nullptr;
  stream_.reset();
}

GpImage* Image::keepForProcess() {
  // Deliberately never freed: the image and its memory live until the
  // process ends, like the GDI+ start-up itself.
  stream_.release();
  // Leaves this object empty, so its destructor disposes nothing, and the caller holds the only
  // pointer.
  return std::exchange(image_, nullptr);
}

// reset() runs first and nothing is stored until GDI+ has produced an image, so on failure this
// object stays empty and the local stream frees its memory.
bool Image::fromBytes(const Bytes& bytes) {
  reset();
  auto stream = std::make_unique<MemoryStream>();
  // A failed allocation is recorded as OutOfMemory so that lastStatus() shows it.
  if (!stream->open(bytes)) return record(Gdiplus::OutOfMemory);
  GpImage* image = nullptr;
  // The stream is kept only once loading succeeds, so the image and the memory it may read from
  // are always held together.
  if (!record(flat::GdipLoadImageFromStream(stream->get(), &image)) || !image) return false;
  image_ = image;
  stream_ = std::move(stream);
  return true;
}

bool Image::createBitmap(int width, int height) {
  reset();
  GpBitmap* bitmap = nullptr;
  // Stride 0 with a null buffer makes GDI+ allocate the pixels itself.
  if (!record(flat::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr,
                                              &bitmap)))
    return false;
  image_ = bitmap;
  return true;
}

bool Image::selectFrame(const GUID& dimension, unsigned index) {
  return record(flat::GdipImageSelectActiveFrame(image_, &dimension, index));
}

// Gives 0 when GDI+ fails; although const, it still overwrites the shared status.
unsigned Image::width() const {
  UINT w = 0;
  record(flat::GdipGetImageWidth(image_, &w));
  return w;
}

unsigned Image::height() const {
  UINT h = 0;
  record(flat::GdipGetImageHeight(image_, &h));
  return h;
}

namespace {

// The first call gives the codec count and the byte size of a table that holds the ImageCodecInfo
// array and the strings it points into; the second fills that table, and the first codec whose
// FormatID matches is taken.
bool findEncoder(const GUID& format, CLSID& encoder) {
  UINT count = 0, size = 0;
  if (!record(flat::GdipGetImageEncodersSize(&count, &size)) || size == 0) return false;
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (!record(flat::GdipGetImageEncoders(count, size, codecs))) return false;
  for (UINT i = 0; i < count; ++i) {
    if (IsEqualGUID(codecs[i].FormatID, format)) {
      encoder = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

// Empty bytes mean no image, no encoder for the format, or a failed save; null encoder parameters
// leave the encoder's defaults.
Bytes Image::saveToBytes(const GUID& format) const {
  CLSID encoder;
  if (!image_ || !findEncoder(format, encoder)) return {};
  MemoryStream out;
  if (!out.openEmpty()) return {};
  if (!record(flat::GdipSaveImageToStream(image_, out.get(), &encoder, nullptr))) return {};
  return out.written();
}

namespace {

// The GDI+ 1.1 effect functions, absent from older systems and from the
// import library; Wine exports them but reports "not implemented".
struct EffectApi {
  using CreateEffect = Gdiplus::Status(WINAPI*)(GUID, void**);
  using SetParameters = Gdiplus::Status(WINAPI*)(void*, const void*, UINT);
  using ApplyEffect = Gdiplus::Status(WINAPI*)(GpBitmap*, void*, RECT*, BOOL, void**, INT*);
  using DeleteEffect = Gdiplus::Status(WINAPI*)(void*);
  CreateEffect create = nullptr;
  SetParameters setParameters = nullptr;
  ApplyEffect apply = nullptr;
  DeleteEffect destroy = nullptr;

  // Looked up once, in a static initialiser; GetModuleHandleW does not load the library, so only a
  // gdiplus.dll already in the process is searched, and any missing export leaves its pointer
  // null.
  static const EffectApi& get() {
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
  // systemBlur is tried only when all four exports are present.
  bool complete() const { return create && setParameters && apply && destroy; }
};

// {633C80A4-1843-482b-9EF2-BE2834C5FDD4}
const GUID blurEffect = {
    0x633C80A4, 0x1843, 0x482B, {0x9E, 0xF2, 0xBE, 0x28, 0x34, 0xC5, 0xFD, 0xD4}};

// Returns false on any failure so that Image::blur falls back; once created, the effect is deleted
// whatever happens next.
bool systemBlur(GpBitmap* bitmap, float radius, bool expandEdge) {
  const EffectApi& api = EffectApi::get();
  if (!api.complete()) return false;
  void* effect = nullptr;
  if (!record(api.create(blurEffect, &effect)) || !effect) return false;
  // Laid out as a float radius followed by a BOOL, and passed with its byte size as the parameter
  // size.
  struct {
    float radius;
    BOOL expandEdge;
  } params{radius, expandEdge ? TRUE : FALSE};
  bool ok = record(api.setParameters(effect, &params, sizeof params));
  if (ok) {
    void* aux = nullptr;
    INT auxSize = 0;
    // A null rectangle applies the effect to the whole bitmap; FALSE asks for no auxiliary data,
    // and any buffer returned anyway is freed.
    ok = record(api.apply(bitmap, effect, nullptr, FALSE, &aux, &auxSize));
    if (aux) flat::GdipFree(aux);
  }
  api.destroy(effect);
  return ok;
}

// Locks the bitmap as premultiplied ARGB, which is the form blurPremultiplied expects. Rows are
// copied into a tight buffer because Stride can exceed width × 4 or be negative, blurred there,
// and copied back before unlocking writes them into the bitmap.
bool ownBlur(GpBitmap* bitmap, float radius, unsigned width, unsigned height) {
  Gdiplus::Rect area(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  if (!record(flat::GdipBitmapLockBits(bitmap, &area,
                                       Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite,
                                       PixelFormat32bppPARGB, &data)))
    return false;
  const size_t rowBytes = size_t(width) * 4;
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (unsigned y = 0; y < height; ++y)
    std::memcpy(&pixels[size_t(y) * width],
                static_cast<char*>(data.Scan0) + ptrdiff_t(y) * data.Stride, rowBytes);
  // A radius under 0.5 gives a one-weight kernel, so the pixels come back as they were.
  blurPremultiplied(pixels.data(), int(width), int(height), radius);
  for (unsigned y = 0; y < height; ++y)
    std::memcpy(static_cast<char*>(data.Scan0) + ptrdiff_t(y) * data.Stride,
                &pixels[size_t(y) * width], rowBytes);
  return record(flat::GdipBitmapUnlockBits(bitmap, &data));
}

}  // namespace

// expandEdge reaches only the system effect; ownBlur treats pixels beyond the edges as transparent
// either way.
bool Image::blur(float radius, bool expandEdge) {
  if (!image_) return record(Gdiplus::InvalidParameter);
  auto* bitmap = static_cast<GpBitmap*>(image_);
  if (systemBlur(bitmap, radius, expandEdge)) return true;
  // width() and height() overwrite the status left by the failed system attempt before ownBlur
  // records its own.
  return ownBlur(bitmap, radius, width(), height());
}

// ---- brushes, pens, fonts, formats

SolidBrush::SolidBrush(uint32_t argb) {
  Gdiplus::GpSolidFill* fill = nullptr;
  // On failure brush_ stays null, and get() hands that null to later drawing calls.
  if (record(flat::GdipCreateSolidFill(argb, &fill))) brush_ = fill;
}
SolidBrush::~SolidBrush() {
  if (brush_) flat::GdipDeleteBrush(brush_);
}

Pen::Pen(uint32_t argb, float width) {
  // UnitWorld: the width scales with the graphics transform.
  record(flat::GdipCreatePen1(argb, width, Gdiplus::UnitWorld, &pen_));
}
Pen::~Pen() {
  if (pen_) flat::GdipDeletePen(pen_);
}

Font::~Font() {
  if (font_) flat::GdipDeleteFont(font_);
}

// When WM_GETFONT gives no font, fromGdiFont returns false without touching the status.
bool Font::fromWindow(HWND window) {
  return fromGdiFont(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
}

bool Font::fromGdiFont(HFONT font) {
  if (!font) return false;
  LOGFONTW log{};
  if (!GetObjectW(font, sizeof log, &log)) return false;
  int style = 0;
  // Only weights 600 and 700 count as bold, so 800 or 900 stays regular; the three flags below
  // count only when exactly 1.
  if (log.lfWeight == 600 || log.lfWeight == 700) style |= Gdiplus::FontStyleBold;
  if (log.lfItalic == 1) style |= Gdiplus::FontStyleItalic;
  if (log.lfUnderline == 1) style |= Gdiplus::FontStyleUnderline;
  if (log.lfStrikeOut == 1) style |= Gdiplus::FontStyleStrikeout;
  Gdiplus::GpFontFamily* family = nullptr;
  // A null collection searches the installed fonts; on failure the current font_ stays in place.
  if (!record(flat::GdipCreateFontFamilyFromName(log.lfFaceName, nullptr, &family))) return false;
  Gdiplus::GpFont* created = nullptr;
  // A negative LOGFONT height and a positive one of the same magnitude give the same pixel size
  // here.
  const bool ok = record(flat::GdipCreateFont(family, static_cast<float>(std::abs(log.lfHeight)),
                                              style, Gdiplus::UnitPixel, &created));
  // The family is deleted right after the attempt, whether or not it succeeded.
  flat::GdipDeleteFontFamily(family);
  if (!ok) return false;
  // Only a successful creation replaces the old font, which is deleted at that point.
  if (font_) flat::GdipDeleteFont(font_);
  font_ = created;
  return true;
}

StringFormat::StringFormat(int flags, LANGID language) {
  record(flat::GdipCreateStringFormat(flags, language, &format_));
}
StringFormat::~StringFormat() {
  if (format_) flat::GdipDeleteStringFormat(format_);
}
// The line alignment is set only if the horizontal alignment succeeded.
bool StringFormat::setAligns(Gdiplus::StringAlignment align, Gdiplus::StringAlignment lineAlign) {
  return record(flat::GdipSetStringFormatAlign(format_, align)) &&
         record(flat::GdipSetStringFormatLineAlign(format_, lineAlign));
}

// ---- Graphics

Graphics::~Graphics() {
  // Even destruction overwrites the shared status.
  if (graphics_) record(flat::GdipDeleteGraphics(graphics_));
}

// The context draws into the image's pixels, so the image must outlive this object.
bool Graphics::fromImage(const Image& image) {
  return record(flat::GdipGetImageGraphicsContext(image.get(), &graphics_));
}

bool Graphics::fromDc(HDC dc) {
  return record(flat::GdipCreateFromHDC(dc, &graphics_));
}

// Without it, a transparent fill would blend over the old pixels and leave them unchanged instead
// of clearing them.
bool Graphics::setSourceCopy() {
  return record(flat::GdipSetCompositingMode(graphics_, Gdiplus::CompositingModeSourceCopy));
}

bool Graphics::fillRectangle(const SolidBrush& brush, float x, float y, float w, float h) {
  return record(flat::GdipFillRectangle(graphics_, brush.get(), x, y, w, h));
}

bool Graphics::drawRectangle(const Pen& pen, float x, float y, float w, float h) {
  return record(flat::GdipDrawRectangle(graphics_, pen.get(), x, y, w, h));
}

bool Graphics::drawLine(const Pen& pen, float x1, float y1, float x2, float y2) {
  return record(flat::GdipDrawLine(graphics_, pen.get(), x1, y1, x2, y2));
}

bool Graphics::drawImage(GpImage* image, float x, float y, float w, float h) {
  return record(flat::GdipDrawImageRect(graphics_, image, x, y, w, h));
}

bool Graphics::drawImagePart(GpImage* image, float x, float y, float sx, float sy, float sw,
                             float sh, Gdiplus::Unit unit) {
  // The source part is drawn at its own size, without scaling to a target rectangle.
  return record(flat::GdipDrawImagePointRect(graphics_, image, x, y, sx, sy, sw, sh, unit));
}

bool Graphics::drawString(const std::wstring& text, const Font& font, const Gdiplus::RectF& layout,
                          const StringFormat& format, const SolidBrush& brush) {
  // The length is passed explicitly, so no terminator is needed or counted.
  return record(flat::GdipDrawString(graphics_, text.c_str(), static_cast<INT>(text.size()),
                                     font.get(), &layout, format.get(), brush.get()));
}

}  // namespace pimsor::ui::gdip
