#include "install/overlay.h"

#include "ui/backdrop.h"

namespace pimsor {

using namespace design;

void captureMainWindow(Program& p) {
  form::Capture cap = p.form.capture();
  p.state.captureWidth = cap.width;
  p.state.captureHeight = cap.height;
  p.state.capturePixels.assign(static_cast<size_t>(cap.width),
                               std::vector<uint32_t>(static_cast<size_t>(cap.height), 0));
  for (int x = 0; x < cap.width; ++x)
    for (int y = 0; y < cap.height; ++y) p.state.capturePixels[x][y] = cap.at(x, y);
  p.state.captureBitmap = std::move(cap);
}

void makeBlurredBackdrop(Program& p) {
  captureMainWindow(p);
  int w = p.state.captureWidth, h = p.state.captureHeight;
  // An empty capture (a minimised window) cannot be blurred: the overlay
  // then shows without a new picture.
  if (w <= 0 || h <= 0) return;
  p.c(图片框_提示框)
      .setPicture(ui::encodeBmp24(ui::blurCapture(p.state.capturePixels, w, h), w, h));
}

}  // namespace pimsor
