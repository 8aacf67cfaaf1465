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

// One pass along lines of `count` samples that lie `step` floats apart;
// `lines` lines start `lineStep` floats apart. Four channels per sample.
void convolve(const std::vector<float>& in, std::vector<float>& out, int count, int step,
              int lines, int lineStep, const std::vector<float>& kernel) {
  const int reach = static_cast<int>(kernel.size() / 2);
  for (int line = 0; line < lines; ++line) {
    const size_t base = static_cast<size_t>(line) * static_cast<size_t>(lineStep);
    for (int i = 0; i < count; ++i) {
      float acc[4] = {0, 0, 0, 0};
      const int from = std::max(0, i - reach);
      const int to = std::min(count - 1, i + reach);
      for (int j = from; j <= to; ++j) {
        const float w = kernel[static_cast<size_t>(j - i + reach)];
        const float* s = &in[base + static_cast<size_t>(j) * static_cast<size_t>(step)];
        acc[0] += w * s[0];
        acc[1] += w * s[1];
        acc[2] += w * s[2];
        acc[3] += w * s[3];
      }
      float* d = &out[base + static_cast<size_t>(i) * static_cast<size_t>(step)];
      std::copy(acc, acc + 4, d);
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
  std::vector<float> a(n * 4), b(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = pixels[i];
    a[i * 4 + 0] = float(p >> 24);
    a[i * 4 + 1] = float((p >> 16) & 0xFF);
    a[i * 4 + 2] = float((p >> 8) & 0xFF);
    a[i * 4 + 3] = float(p & 0xFF);
  }
  convolve(a, b, width, 4, height, width * 4, kernel);  // along rows
  convolve(b, a, height, width * 4, width, 4, kernel);  // along columns
  for (size_t i = 0; i < n; ++i) {
    const uint32_t alpha = channel(a[i * 4]);
    // Rounding must not leave a colour above its own alpha.
    const uint32_t r = std::min(alpha, channel(a[i * 4 + 1]));
    const uint32_t g = std::min(alpha, channel(a[i * 4 + 2]));
    const uint32_t bl = std::min(alpha, channel(a[i * 4 + 3]));
    pixels[i] = (alpha << 24) | (r << 16) | (g << 8) | bl;
  }
}

}  // namespace pimsor::ui
