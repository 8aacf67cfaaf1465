/*
 * Tests of the backdrop helpers: how mixColours weights its second colour, blurCapture against a
 * plainly written blur on a seeded random picture and on the smallest sizes, and the byte layout
 * encodeBmp24 writes.
 */
#include <gtest/gtest.h>

#include <random>

#include "install/backdrop.h"

using namespace pimsor;

// The weight is out of 255 for the second colour: with 0xFF and 0x00 at 100, each channel is
// 255·155/255 + 0·100/255 = 155.
TEST(MixColours, WeightsTheSecondColour) {
  EXPECT_EQ(mixColours(0xFFFFFF, 0x000000, 100), 0x9B9B9Bu);  // 155 each
  EXPECT_EQ(mixColours(0x000000, 0xFFFFFF, 100), 0x646464u);  // 100 each
  EXPECT_EQ(mixColours(0x123456, 0xABCDEF, 0), 0x123456u);
  EXPECT_EQ(mixColours(0x123456, 0xABCDEF, 255), 0xABCDEFu);
}

// The blur written the plain way: the working grid updated in place,
// columns outermost, each neighbour mixed in the fixed order.
std::vector<uint32_t> referenceBlur(const std::vector<std::vector<uint32_t>>& px, int w, int h) {
  // Neighbours are read from work, which already holds this pass's results for earlier columns and
  // rows, so the visiting order changes the output.
  auto work = px;
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  // Each mix weights the running colour, so the neighbour order matters.
  const int offsets[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int pass = 0; pass < 4; ++pass)
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        // Each pass starts from the input's own colour, not from the previous pass's result.
        uint32_t c = px[x][y];
        for (auto& o : offsets) {
          int nx = x + o[0], ny = y + o[1];
          if (nx >= 0 && nx < w && ny >= 0 && ny < h) c = mixColours(c, work[nx][ny], 100);
        }
        work[x][y] = c;
        // The input is indexed by column and then row, but out is row-major, at y·w+x.
        out[static_cast<size_t>(y) * w + x] = c;
      }
  return out;
}

TEST(Blur, MatchesTheReferenceOnARandomPicture) {
  // The fixed seed gives the same picture on every run.
  std::mt19937 random(1);
  const int w = 23, h = 17;
  std::vector<std::vector<uint32_t>> px(w, std::vector<uint32_t>(h));
  for (auto& column : px)
    for (auto& c : column) c = random() & 0xFFFFFF;
  EXPECT_EQ(blurCapture(px, w, h), referenceBlur(px, w, h));
}

TEST(Blur, OnePixelKeepsItsColourAndEmptyGivesNothing) {
  EXPECT_EQ(blurCapture({{0x336699}}, 1, 1), std::vector<uint32_t>{0x336699});
  EXPECT_TRUE(blurCapture({}, 0, 0).empty());
}

TEST(Bmp, TopDownTwentyFourBitRowsPaddedToFourBytes) {
  // Each 2-pixel row is 6 bytes padded to 8 after the 54-byte header; a pixel's bytes go out high
  // byte first, so 0x010203 becomes 01 02 03.
  Bytes bmp = encodeBmp24({0x0000FF, 0x00FF00, 0xFF0000, 0x010203}, 2, 2);
  EXPECT_EQ(bmp.size(), 54u + 2 * 8);
  EXPECT_EQ(bmp.substr(54, 8), std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8));
  EXPECT_EQ(bmp.substr(62, 8), std::string("\xFF\x00\x00\x01\x02\x03\x00\x00", 8));
}
