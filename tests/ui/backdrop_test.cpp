/*
 * Checks the pixel helpers used for a blurred capture. mixColours gives its weight, out of 255, to
 * the second colour. blurCapture must equal a plain in-place four-pass neighbour blur at many
 * picture sizes. mixChannel100 must agree with mixColours at weight 100 for every pair of byte
 * values. encodeBmp24 must give a header followed by padded rows.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "ui/backdrop.h"
#include "ui/channel_mix.h"

using namespace pimsor;
using namespace pimsor::ui;

TEST(MixColours, WeightsTheSecondColour) {
  // The first colour keeps 255 - 100 = 155 parts of 255, so 0xFF becomes 155 and black adds
  // nothing.
  EXPECT_EQ(mixColours(0xFFFFFF, 0x000000, 100), 0x9B9B9Bu);  // 155 each
  EXPECT_EQ(mixColours(0x000000, 0xFFFFFF, 100), 0x646464u);  // 100 each
  EXPECT_EQ(mixColours(0x123456, 0xABCDEF, 0), 0x123456u);
  EXPECT_EQ(mixColours(0x123456, 0xABCDEF, 255), 0xABCDEFu);
}

// The blur written the plain way: the working grid updated in place,
// columns outermost, each neighbour mixed in the fixed order.
std::vector<uint32_t> referenceBlur(const std::vector<std::vector<uint32_t>>& px, int w, int h) {
  // Neighbours are read from work, which earlier columns in the same pass have already
  // overwritten, so the visiting order changes the result.
  auto work = px;
  // The output is row-major (y * w + x), while the input grid is indexed column first, px[x][y].
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  const int offsets[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int pass = 0; pass < 4; ++pass)
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        // Each pass starts the centre from the untouched input, not from the previous pass's
        // value.
        uint32_t c = px[x][y];
        for (auto& o : offsets) {
          int nx = x + o[0], ny = y + o[1];
          // Neighbours outside the picture are skipped, so a corner pixel mixes in only three.
          if (nx >= 0 && nx < w && ny >= 0 && ny < h) c = mixColours(c, work[nx][ny], 100);
        }
        work[x][y] = c;
        out[static_cast<size_t>(y) * w + x] = c;
      }
  return out;
}

TEST(Blur, MatchesTheReferenceOnARandomPicture) {
  // Thin, tiny and odd sizes take the edge paths alone; the main window's
  // size takes the fast path over many blocks.
  const std::pair<int, int> sizes[] = {{23, 17}, {1, 9},  {9, 1},   {1, 2},    {2, 1},
                                       {2, 2},   {3, 3},  {2, 40},  {40, 2},   {3, 70},
                                       {70, 3},  {64, 5}, {7, 200}, {918, 627}};
  // A fixed seed gives the same pictures on every run.
  std::mt19937 random(1);
  for (auto [w, h] : sizes) {
    std::vector<std::vector<uint32_t>> px(w, std::vector<uint32_t>(h));
    for (auto& column : px)
      for (auto& c : column) c = random() & 0xFFFFFF;
    EXPECT_EQ(blurCapture(px, w, h), referenceBlur(px, w, h)) << w << " x " << h;
  }
}

TEST(MixColours, IntegerChannelMixEqualsTheDoubleFormulaForEveryPair) {
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t b = 0; b < 256; ++b)
      ASSERT_EQ(mixChannel100(static_cast<uint16_t>(a), static_cast<uint16_t>(b)),
                mixColours(a, b, 100))
          << a << ", " << b;
}

TEST(Blur, OnePixelKeepsItsColourAndEmptyGivesNothing) {
  // A lone pixel has no neighbour in range, so no mix changes it.
  EXPECT_EQ(blurCapture({{0x336699}}, 1, 1), std::vector<uint32_t>{0x336699});
  EXPECT_TRUE(blurCapture({}, 0, 0).empty());
}

TEST(Bmp, TopDownTwentyFourBitRowsPaddedToFourBytes) {
  Bytes bmp = encodeBmp24({0x0000FF, 0x00FF00, 0xFF0000, 0x010203}, 2, 2);
  // Each row of two pixels takes 6 bytes and is padded to 8, after a 54-byte header.
  EXPECT_EQ(bmp.size(), 54u + 2 * 8);
  // Each pixel is written from bits 16–23 down to bits 0–7, followed by two zero bytes of padding.
  EXPECT_EQ(bmp.substr(54, 8), std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8));
  EXPECT_EQ(bmp.substr(62, 8), std::string("\xFF\x00\x00\x01\x02\x03\x00\x00", 8));
}
