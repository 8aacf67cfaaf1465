/*
 * Checks blurKernel and blurPremultiplied. A kernel must be 2 * ceil(radius) + 1 taps long, sum to
 * 1, be symmetric and rise toward its centre. Radii of 0 and 0.4 collapse to one tap. The in-place
 * blur is compared, channel by channel, with a direct double-precision 2-D convolution. It is also
 * checked on the shadow's own picture: an opaque black rectangle inside a transparent border.
 */
#include "ui/blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace pimsor::ui {
namespace {

// Alpha is the top byte of the packed pixel.
uint32_t alphaOf(uint32_t p) {
  return p >> 24;
}

// Plain two-dimensional convolution with the product of the weights.
std::vector<uint32_t> referenceBlur(const std::vector<uint32_t>& in, int w, int h, float radius) {
  const std::vector<float> k = blurKernel(radius);
  // A radius of 2.5 gives 7 taps, so the reach is 3 on each side.
  const int reach = static_cast<int>(k.size() / 2);
  std::vector<uint32_t> out(in.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double acc[4] = {0, 0, 0, 0};
      for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
          const int sx = x + dx, sy = y + dy;
          // Samples beyond the picture are dropped rather than clamped, so their weight is lost
          // near the edges.
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          const double weight = double(k[size_t(dx + reach)]) * k[size_t(dy + reach)];
          const uint32_t p = in[size_t(sy * w + sx)];
          // Channel 0 is bits 24–31 (alpha) and channel 3 is bits 0–7.
          for (int c = 0; c < 4; ++c) acc[c] += weight * ((p >> (24 - 8 * c)) & 0xFF);
        }
      }
      uint32_t v = 0;
      for (int c = 0; c < 4; ++c) v |= uint32_t(std::lround(acc[c])) << (24 - 8 * c);
      out[size_t(y * w + x)] = v;
    }
  }
  return out;
}

// The shadow's own case: an opaque black rectangle in a transparent border.
std::vector<uint32_t> shadowSource(int w, int h, int border) {
  // All zero is fully transparent premultiplied black.
  std::vector<uint32_t> p(size_t(w * h), 0);
  for (int y = border; y < h - border; ++y)
    for (int x = border; x < w - border; ++x) p[size_t(y * w + x)] = 0xFF000000u;
  return p;
}

TEST(BlurKernel, NormalisedSymmetricAndReachingTheRadius) {
  for (float radius : {1.0f, 2.5f, 10.0f, 20.0f}) {
    const auto k = blurKernel(radius);
    // For example, radius 2.5 gives ceil 3, so 7 taps.
    EXPECT_EQ(k.size(), size_t(2 * std::ceil(radius) + 1)) << radius;
    EXPECT_NEAR(std::accumulate(k.begin(), k.end(), 0.0), 1.0, 1e-5) << radius;
    for (size_t i = 0; i < k.size() / 2; ++i) {
      EXPECT_FLOAT_EQ(k[i], k[k.size() - 1 - i]);
      EXPECT_LT(k[i], k[i + 1]);  // rises toward the centre
    }
  }
  EXPECT_EQ(blurKernel(0.0f), std::vector<float>{1.0f});
  EXPECT_EQ(blurKernel(0.4f), std::vector<float>{1.0f});
}

TEST(Blur, MatchesThePlainConvolution) {
  const int w = 30, h = 24;
  std::vector<uint32_t> src = shadowSource(w, h, 5);
  // Each colour channel is below the alpha of 0x80, as premultiplication requires.
  src[size_t(3 * w + 3)] = 0x80402010u;  // a premultiplied coloured dot
  for (float radius : {1.0f, 3.0f, 5.0f}) {
    std::vector<uint32_t> ours = src;
    blurPremultiplied(ours.data(), w, h, radius);
    const auto ref = referenceBlur(src, w, h, radius);
    for (size_t i = 0; i < ours.size(); ++i) {
      for (int c = 0; c < 4; ++c) {
        // Each channel may differ from the double-precision reference by at most 1.
        const int a = int((ours[i] >> (8 * c)) & 0xFF), b = int((ref[i] >> (8 * c)) & 0xFF);
        ASSERT_LE(std::abs(a - b), 1) << "radius " << radius << " pixel " << i << " channel " << c;
      }
    }
  }
}

TEST(Blur, SoftEdgesAroundAShadowRectangle) {
  // With s = 20 the picture is 140 × 100, holding a 100 × 60 rectangle inset by 20 on every side.
  const int s = 20, w = 100 + 2 * s, h = 60 + 2 * s;
  std::vector<uint32_t> p = shadowSource(w, h, s);
  blurPremultiplied(p.data(), w, h, float(s));
  const auto at = [&](int x, int y) { return alphaOf(p[size_t(y * w + x)]); };
  EXPECT_EQ(at(w / 2, h / 2), 255u);  // the middle stays solid
  EXPECT_EQ(at(0, 0), 0u);            // the kernel reaches exactly s
  // Half covered across the rectangle's edge, between pixels s - 1 and s.
  EXPECT_NEAR(int(at(s - 1, h / 2) + at(s, h / 2)), 255, 2);
  EXPECT_LT(at(s / 2, h / 2), at(s, h / 2));
  EXPECT_GT(at(s / 2, h / 2), 0u);
  // Every colour channel stays zero, because the source's colour is zero everywhere.
  for (uint32_t v : p) EXPECT_EQ(v & 0x00FFFFFFu, 0u);  // black stays black
}

TEST(Blur, ZeroRadiusChangesNothing) {
  std::vector<uint32_t> p = shadowSource(8, 8, 2);
  const auto before = p;
  // A zero radius gives the one-tap kernel {1}.
  blurPremultiplied(p.data(), 8, 8, 0.0f);
  EXPECT_EQ(p, before);
}

}  // namespace
}  // namespace pimsor::ui
