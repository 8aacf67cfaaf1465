#include "ui/backdrop.h"

#include <algorithm>
#include <cstddef>

#include "ui/channel_mix.h"

namespace pimsor::ui {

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

// Within a pass the blur visits pixels column by column, and pixel (x, y)
// reads the working grid at (x-1, *) and (x, y-1), already blurred in this
// pass, and at (x, y+1) and (x+1, *), not yet blurred. Number the pixels by
// t = 2x + y: the first group all have a smaller t, the second a larger one,
// and no neighbour shares the pixel's t. So visiting the diagonals t in
// increasing order, in any order along a diagonal, gives the same picture,
// and the pixels of one diagonal do not depend on each other.
//
// The working grid is stored diagonal by diagonal, pixel (x, t - 2x) at
// increasing x, three 16-bit channels each. A run of pixels along a diagonal
// then finds each of its eight neighbours as one run of memory, and is mixed
// as plain arrays that the compiler vectorises. All four passes sweep the
// diagonals together, each a few behind the one before (see blurCapture), so
// only the last kSlots diagonals are alive and are kept in a ring that stays
// in the cache.
class Diagonals {
 public:
  static constexpr int kSlots = 32;
  Diagonals(int width, int height)
      : width_(width),
        height_(height),
        count_(2 * width + height - 2),
        first_(count_),
        base_(count_) {
    for (int t = 0; t < count_; ++t) {
      first_[t] = std::max(0, (t - height + 2) / 2);  // y <= height - 1
      slot_ = std::max(slot_, 3 * static_cast<ptrdiff_t>(last(t) - first_[t] + 1));
    }
    for (int t = 0; t < count_; ++t)
      base_[t] = t % kSlots * slot_ - 3 * static_cast<ptrdiff_t>(first_[t]);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  int count() const { return count_; }
  int first(int t) const { return first_[t]; }
  int last(int t) const { return std::min(width_ - 1, t / 2); }
  size_t size() const { return kSlots * static_cast<size_t>(slot_); }
  // The first of the three channels of pixel x on diagonal t.
  size_t at(int t, int x) const {
    return static_cast<size_t>(base_[t] + 3 * static_cast<ptrdiff_t>(x));
  }
  size_t atPixel(int x, int y) const { return at(2 * x + y, x); }

 private:
  int width_, height_, count_;
  std::vector<int> first_;
  std::vector<ptrdiff_t> base_;
  ptrdiff_t slot_ = 0;
};

constexpr int kOffsets[8][2] = {{0, -1},  {0, 1},  {-1, 0}, {1, 0},
                                {-1, -1}, {-1, 1}, {1, 1},  {1, -1}};

// Mixed a block at a time into a local array: a fixed count and no aliasing
// let the compiler vectorise this even at -O2. The last block of a run reads
// past its end (into the padding at worst); those lanes are not stored.
constexpr int kBlock = 64;
constexpr size_t kPadding = kBlock;

// One pass over diagonal t: `original` is the captured picture and `work`
// the working grid, both laid out as Diagonals. The diagonals after t are
// read from `ahead`: the working grid, or in the first pass the capture, so
// that the working grid need not start as a copy of it.
void blurDiagonal(const Diagonals& grid, int t, const uint16_t* original, const uint16_t* ahead,
                  uint16_t* work) {
  const int width = grid.width(), height = grid.height();
  auto edgePixel = [&](int x) {
    const int y = t - 2 * x;
    const size_t at = grid.at(t, x);
    for (int c = 0; c < 3; ++c) {
      uint16_t v = original[at + c];
      for (const auto& o : kOffsets) {
        int nx = x + o[0], ny = y + o[1];
        if (nx < 0 || nx >= width || ny < 0 || ny >= height) continue;
        const uint16_t* from = 2 * nx + ny > t ? ahead : work;
        v = mixChannel100(v, from[grid.atPixel(nx, ny) + c]);
      }
      work[at + c] = v;
    }
  };
  const int lo = grid.first(t), hi = grid.last(t);
  // Pixels with all eight neighbours: 1 <= x <= width-2, 1 <= t-2x <= height-2.
  const int a = std::max({lo, 1, (t - height + 3) / 2}), b = std::min({hi, width - 2, (t - 1) / 2});
  if (a > b) {
    for (int x = lo; x <= hi; ++x) edgePixel(x);
    return;
  }
  for (int x = lo; x < a; ++x) edgePixel(x);
  for (int x = b + 1; x <= hi; ++x) edgePixel(x);
  // Neighbour (dx, dy) of pixel x lies on diagonal t + 2dx + dy at x + dx.
  auto neighbours = [&](int k) {
    const int dx = kOffsets[k][0], dy = kOffsets[k][1];
    return (2 * dx + dy > 0 ? ahead : work) + grid.at(t + 2 * dx + dy, a + dx);
  };
  const uint16_t *n0 = neighbours(0), *n1 = neighbours(1), *n2 = neighbours(2), *n3 = neighbours(3),
                 *n4 = neighbours(4), *n5 = neighbours(5), *n6 = neighbours(6), *n7 = neighbours(7);
  const uint16_t* own = original + grid.at(t, a);
  uint16_t* out = work + grid.at(t, a);
  const int count = 3 * (b - a + 1);
  // mixChannel100 along the eight neighbours, except that each mix's
  // "- kMixExcess" is carried in the running value (u = v + i * kMixExcess
  // after i neighbours, so neighbour i is offset by i * kMixExcess more) and
  // taken off once at the end: one instruction less per neighbour.
  auto mix = [](uint16_t u, uint16_t neighbour, int i) {
    const auto e = static_cast<uint16_t>(neighbour + kMixOffset + i * kMixExcess - u);
    return static_cast<uint16_t>(u + mixHigh(e));
  };
  for (int i = 0; i < count; i += kBlock) {
    uint16_t block[kBlock];
    for (int j = 0; j < kBlock; ++j) {
      const int p = i + j;
      uint16_t u = own[p];
      u = mix(u, n0[p], 0);
      u = mix(u, n1[p], 1);
      u = mix(u, n2[p], 2);
      u = mix(u, n3[p], 3);
      u = mix(u, n4[p], 4);
      u = mix(u, n5[p], 5);
      u = mix(u, n6[p], 6);
      u = mix(u, n7[p], 7);
      block[j] = static_cast<uint16_t>(u - 8 * kMixExcess);
    }
    if (count - i >= kBlock)
      std::copy_n(block, kBlock, out + i);
    else
      std::copy_n(block, count - i, out + i);
  }
}

}  // namespace

std::vector<uint32_t> blurCapture(const std::vector<std::vector<uint32_t>>& captured, int width,
                                  int height) {
  std::vector<uint32_t> image(static_cast<size_t>(width) * height);
  if (width <= 0 || height <= 0) return image;
  const Diagonals grid(width, height);
  std::vector<uint16_t> original(grid.size() + kPadding), work(grid.size() + kPadding);
  // Calls f(x, y) for the pixels of diagonals t0 to t1 - 1, column by
  // column: the capture and the picture are read and written in short runs
  // of a column or of a few rows, not one pixel per column or row.
  auto forDiagonals = [&](int t0, int t1, auto f) {
    for (int x = grid.first(t0); x <= grid.last(t1 - 1); ++x)
      for (int y = std::max(0, t0 - 2 * x); y < std::min(height, t1 - 2 * x); ++y) f(x, y);
  };
  // A pass reads up to three diagonals ahead of its own as the previous
  // pass (or the capture) left them, and up to three behind as it left them
  // itself: each runs three diagonals behind the one before. The capture is
  // copied in, and the picture out, kBatch diagonals at a time.
  constexpr int kPasses = 4, kLag = 3, kBatch = 8;
  static_assert(2 * kBatch + kPasses * kLag - 1 <= Diagonals::kSlots);
  for (int step = 0; step < grid.count() + kPasses * kLag; ++step) {
    if (step % kBatch == 0 && step < grid.count()) {
      forDiagonals(step, std::min(step + kBatch, grid.count()), [&](int x, int y) {
        const size_t at = grid.atPixel(x, y);
        const uint32_t colour = captured[x][y];
        for (int c = 0; c < 3; ++c) original[at + c] = (colour >> (8 * c)) & 0xFF;
      });
    }
    for (int pass = 0; pass < kPasses; ++pass) {
      const int t = step - (pass + 1) * kLag;
      if (t >= 0 && t < grid.count())
        blurDiagonal(grid, t, original.data(), pass == 0 ? original.data() : work.data(),
                     work.data());
    }
    const int done = step - kPasses * kLag;
    if (done >= 0 && ((done + 1) % kBatch == 0 || done == grid.count() - 1)) {
      forDiagonals(done - done % kBatch, done + 1, [&](int x, int y) {
        const size_t at = grid.atPixel(x, y);
        image[static_cast<size_t>(y) * width + x] =
            work[at] | (work[at + 1] << 8) | (static_cast<uint32_t>(work[at + 2]) << 16);
      });
    }
  }
  return image;
}

Bytes encodeBmp24(const std::vector<uint32_t>& pixels, int width, int height) {
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * static_cast<uint32_t>(height);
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
      out[at] = static_cast<char>((c >> 16) & 0xFF);  // blue
      out[at + 1] = static_cast<char>((c >> 8) & 0xFF);
      out[at + 2] = static_cast<char>(c & 0xFF);
    }
  return out;
}

}  // namespace pimsor::ui
