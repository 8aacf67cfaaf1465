#pragma once
// Pictures decoded by the system's OLE picture loader.
#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include "base/text.h"

namespace pimsor::ui {

// An IPicture loaded from image-file bytes; empty when they cannot be read.
class OlePicture {
 public:
  OlePicture() = default;
  explicit OlePicture(const Bytes& bytes) { load(bytes); }
  ~OlePicture() { reset(); }
  OlePicture(const OlePicture&) = delete;
  OlePicture& operator=(const OlePicture&) = delete;
  bool load(const Bytes& bytes);
  void reset();
  IPicture* get() const { return picture_; }
  explicit operator bool() const { return picture_ != nullptr; }

 private:
  IPicture* picture_ = nullptr;
};

// A private copy of the picture's bitmap, or 0 for empty or unreadable bytes.
HBITMAP decodeBitmap(const Bytes& bytes);

}  // namespace pimsor::ui
