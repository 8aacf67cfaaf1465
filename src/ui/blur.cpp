#include "ui/blur.h"

#include <algorithm>
#include <cmath>

namespace pimsor::ui {

std::vector<float> blurKernel(float radius) {
  if (!(radius >= 0.5f)) return {1.0f};
  const int reach = static_cast<int>(std::ceil(std::min(radius, 255.0f)));
  const double sigma = radius / 3.0;
  std::vector<double> weights(static_cast<size_t>(2 * reach + 1));
  double sum = 0;
  for (int i = -reach; i <= reach; ++i) {
    const double w = std::exp(-(double(i) * i) / (2 * sigma * sigma));
    weights[static_cast<size_t>(i + reach)] = w;
    sum += w;
  }
  std::vector<float> kernel;
  kernel.reserve(weights.size());
  for (double w : weights) kernel.push_back(static_cast<float>(w / sum));
  return kernel;
}

namespace {

// One pass along lines of `count` samples that lie `step` apart; `lines`
// lines start `lineStep` apart. One channel, zero beyond the ends.
void convolve(const std::vector<float>& in, std::vector<float>& out, int count, int step, int lines,
              int lineStep, const std::vector<float>& kernel) {
  const int reach = static_cast<int>(kernel.size() / 2);
  for (int line = 0; line < lines; ++line) {
    const size_t base = static_cast<size_t>(line) * static_cast<size_t>(lineStep);
    for (int i = 0; i < count; ++i) {
      float acc = 0;
      const int from = std::max(0, i - reach);
      const int to = std::min(count - 1, i + reach);
      for (int j = from; j <= to; ++j)
        acc += kernel[static_cast<size_t>(j - i + reach)] *
               in[base + static_cast<size_t>(j) * static_cast<size_t>(step)];
      out[base + static_cast<size_t>(i) * static_cast<size_t>(step)] = acc;
    }
  }
}

uint32_t channel(float v) {
  return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

void blurPremultiplied(uint32_t* pixels, int width, int height, float radius) {
  const std::vector<float> kernel = blurKernel(radius);
  if (!pixels || width <= 0 || height <= 0 || kernel.size() == 1) return;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<float> plane(n), across(n);
  std::vector<uint32_t> out(n, 0);
  // Channel by channel, from alpha (shift 24) down to blue; a channel that
  // is zero everywhere stays zero, which spares most of a black shadow.
  for (int shift = 24; shift >= 0; shift -= 8) {
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      plane[i] = float((pixels[i] >> shift) & 0xFF);
      any = any || plane[i] != 0;
    }
    if (!any) continue;
    convolve(plane, across, width, 1, height, width, kernel);  // along rows
    convolve(across, plane, height, width, width, 1, kernel);  // along columns
    for (size_t i = 0; i < n; ++i) out[i] |= channel(plane[i]) << shift;
  }
  for (size_t i = 0; i < n; ++i) {
    const uint32_t alpha = out[i] >> 24;
    // Rounding must not leave a colour above its own alpha.
    const uint32_t r = std::min(alpha, (out[i] >> 16) & 0xFF);
    const uint32_t g = std::min(alpha, (out[i] >> 8) & 0xFF);
    const uint32_t b = std::min(alpha, out[i] & 0xFF);
    pixels[i] = (alpha << 24) | (r << 16) | (g << 8) | b;
  }
}

}  // namespace pimsor::ui
