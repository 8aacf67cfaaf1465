/*
 * Turns a capture of the main window into a frosted picture for the overlay's picture box.
 * captureMainWindow copies the capture into per-column pixel arrays in the program state.
 * blurCapture softens those columns by repeated neighbour mixing and returns the pixels row by
 * row. encodeBmp24 wraps the result as a 24-bit BMP for setPicture. Each pixel holds one channel
 * per byte, low byte first, and the top byte is never read or set.
 */
#include "install/backdrop.h"

#include <array>

namespace pimsor {

using namespace design;

// Blends each of the three low bytes separately, with weight as b's share out of 255 and the rest
// as a's; the cast cuts the sum toward zero. At weight 100, a=200 and b=0 give 200*155/255 =
// 121.57, so 121.
uint32_t mixColours(uint32_t a, uint32_t b, int weight) {
  int k = 255 - weight;
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    auto channel = static_cast<uint32_t>(ca * k / 255 + cb * (255 - k) / 255);
    result |= (channel & 0xFF) << shift;
  }
  return result;
}

namespace {

// Every pair of channel values mixed at weight 100, computed once by
// mixColours itself so the table cannot drift from its rounding.
const std::array<uint8_t, 65536>& mixTable() {
  static const std::array<uint8_t, 65536> table = [] {
    std::array<uint8_t, 65536> t{};
    for (uint32_t a = 0; a < 256; ++a)
      for (uint32_t b = 0; b < 256; ++b) t[a << 8 | b] = static_cast<uint8_t>(mixColours(a, b, 100));
    return t;
  }();
  return table;
}

}  // namespace

std::vector<uint32_t> blurCapture(const std::vector<std::vector<uint32_t>>& captured, int width,
                                  int height) {
  std::vector<uint32_t> image(static_cast<size_t>(width) * height);
  if (width <= 0 || height <= 0) return image;
  const auto& mix = mixTable();
  // Channel planes, column by column: the inner loop walks down a column.
  const size_t n = image.size();
  // Each channel gets its own byte plane so that one table lookup covers one mix; original keeps
  // the unblurred values that every pixel of every pass starts from.
  std::array<std::vector<uint8_t>, 3> work, original;
  for (int c = 0; c < 3; ++c) {
    work[c].resize(n);
    original[c].resize(n);
  }
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      for (int c = 0; c < 3; ++c)
        original[c][static_cast<size_t>(x) * height + y] = (captured[x][y] >> (8 * c)) & 0xFF;
  for (int c = 0; c < 3; ++c) work[c] = original[c];

  static constexpr int kOffsets[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0},
                                          {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  // Each pass updates work in place, so a pixel's left and upper neighbours already hold this
  // pass's values. Each neighbour inside the image moves v 100/255 of the way toward itself, in
  // kOffsets order, so the later neighbours weigh most. Edge pixels mix fewer times.
  for (int pass = 0; pass < 4; ++pass) {
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        size_t at = static_cast<size_t>(x) * height + y;
        for (int c = 0; c < 3; ++c) {
          const uint8_t* w = work[c].data();
          unsigned v = original[c][at];
          for (const auto& o : kOffsets) {
            int nx = x + o[0], ny = y + o[1];
            if (nx < 0 || nx >= width || ny < 0 || ny >= height) continue;
            v = mix[v << 8 | w[static_cast<size_t>(nx) * height + ny]];
          }
          work[c][at] = static_cast<uint8_t>(v);
        }
      }
    }
  }
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) {
      size_t at = static_cast<size_t>(x) * height + y;
      image[static_cast<size_t>(y) * width + x] =
          work[0][at] | (work[1][at] << 8) | (static_cast<uint32_t>(work[2][at]) << 16);
    }
  return image;
}

Bytes encodeBmp24(const std::vector<uint32_t>& pixels, int width, int height) {
  // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes and is stored as 16, and
  // the padding stays zero from the initialisation.
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * static_cast<uint32_t>(height);
  // 54 is the 14-byte file header plus the 40-byte info header; fields not set below, compression
  // among them, stay zero.
  Bytes out(54 + imageSize, '\0');
  auto put32 = [&out](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + imageSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(-height));  // top-down rows
  out[26] = 1;
  out[28] = 24;
  put32(34, imageSize);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t c = pixels[static_cast<size_t>(y) * width + x];
      size_t at = 54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      // BMP stores blue, green, red, so the pixel's top used byte is written first and its low
      // byte, red, last.
      out[at] = static_cast<char>((c >> 16) & 0xFF);  // blue
      out[at + 1] = static_cast<char>((c >> 8) & 0xFF);
      out[at + 2] = static_cast<char>(c & 0xFF);
    }
  return out;
}

void captureMainWindow(Program& p) {
  form::Capture cap = p.form.capture();
  p.state.captureWidth = cap.width;
  p.state.captureHeight = cap.height;
  p.state.capturePixels.assign(static_cast<size_t>(cap.width),
                               std::vector<uint32_t>(static_cast<size_t>(cap.height), 0));
  for (int x = 0; x < cap.width; ++x)
    for (int y = 0; y < cap.height; ++y) p.state.capturePixels[x][y] = cap.at(x, y);
  // cap is moved from here, which is why every pixel is copied out of it first.
  p.state.captureBitmap = std::move(cap);
}

void makeBlurredBackdrop(Program& p) {
  // The capture also lands in p.state, where captureMainWindow stores it.
  captureMainWindow(p);
  int w = p.state.captureWidth, h = p.state.captureHeight;
  // An empty capture (a minimised window) cannot be blurred: the overlay
  // then shows without a new picture.
  if (w <= 0 || h <= 0) return;
  p.c(图片框_提示框).setPicture(encodeBmp24(blurCapture(p.state.capturePixels, w, h), w, h));
}

}  // namespace pimsor
