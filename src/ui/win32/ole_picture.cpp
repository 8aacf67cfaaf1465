/*
 * Decodes image-file bytes through OleLoadPicture. The bytes are copied into movable global
 * memory, wrapped in a stream and handed to the loader. OlePicture holds the resulting IPicture
 * until reset or destruction, and decodeBitmap copies its bitmap so the copy outlives the
 * OlePicture.
 */
#include "ui/win32/ole_picture.h"

#include <cstring>

namespace pimsor::ui {

bool OlePicture::load(const Bytes& bytes) {
  // Any earlier picture is released first, so a failed load leaves the object empty.
  reset();
  if (bytes.empty()) return false;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
  if (!memory) return false;
  if (void* p = GlobalLock(memory)) {
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(memory);
  }
  IStream* stream = nullptr;
  // FALSE keeps the stream from freeing the memory on release, which makes the GlobalFree below
  // its one release.
  if (SUCCEEDED(CreateStreamOnHGlobal(memory, FALSE, &stream))) {
    void* picture = nullptr;
    if (SUCCEEDED(
            OleLoadPicture(stream, static_cast<LONG>(bytes.size()), TRUE, IID_IPicture, &picture)))
      picture_ = static_cast<IPicture*>(picture);
    stream->Release();
  }
  // The picture keeps its own copy of what it decoded.
  GlobalFree(memory);
  return picture_ != nullptr;
}

void OlePicture::reset() {
  if (picture_) picture_->Release();
  picture_ = nullptr;
}

HBITMAP decodeBitmap(const Bytes& bytes) {
  OlePicture picture(bytes);
  if (!picture) return nullptr;
  OLE_HANDLE handle = 0;
  if (FAILED(picture.get()->get_Handle(&handle)) || !handle) return nullptr;
  HBITMAP original = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
  return static_cast<HBITMAP>(CopyImage(original, IMAGE_BITMAP, 0, 0, LR_COPYRETURNORG));
}

}  // namespace pimsor::ui
