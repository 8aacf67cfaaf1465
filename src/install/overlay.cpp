#include "install/overlay.h"

#include "ui/backdrop.h"

namespace pimsor {

using namespace design;

void makeBlurredBackdrop(Program& p) {
  form::Capture cap = p.form.capture();
  const int w = cap.width, h = cap.height;
  // An empty capture (a minimised window) cannot be blurred: the overlay
  // then shows without a new picture.
  if (w <= 0 || h <= 0) return;
  std::vector<std::vector<uint32_t>> pixels(static_cast<size_t>(w),
                                            std::vector<uint32_t>(static_cast<size_t>(h), 0));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) pixels[x][y] = cap.at(x, y);
  p.c(图片框_提示框).setPicture(ui::encodeBmp24(ui::blurCapture(pixels, w, h), w, h));
}

}  // namespace pimsor
