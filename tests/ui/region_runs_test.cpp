/*
 * regionRuns scans a 32-bit pixel buffer and returns, for each row, the runs of pixels that differ
 * from the key, as one-row RunRects. Each RunRect is {left, top, right, bottom} with right and
 * bottom exclusive. Runs are never merged across rows, and they come in row order, then left to
 * right. The key is compared with the whole 32-bit value. With the bottom-up flag, memory rows are
 * taken in reverse, so memory row 0 becomes the last picture row.
 */
#include "ui/region_runs.h"

#include <gtest/gtest.h>

namespace pimsor::ui {
namespace {

constexpr uint32_t key = 0x00FF00FF;  // magenta as a DIB pixel
constexpr uint32_t white = 0x00FFFFFF;

// Row-major w × h buffer filled with one value.
std::vector<uint32_t> picture(int w, int h, uint32_t fill) {
  return std::vector<uint32_t>(static_cast<size_t>(w * h), fill);
}

// Fills the half-open rectangle [l, r) × [t, b).
void paint(std::vector<uint32_t>& p, int w, int l, int t, int r, int b, uint32_t c) {
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) p[static_cast<size_t>(y * w + x)] = c;
}

TEST(RegionRuns, NoKeyPixelGivesOneFullRunPerRow) {
  auto p = picture(4, 3, white);
  EXPECT_EQ(regionRuns(p.data(), 4, 3, false, key),
            (std::vector<RunRect>{{0, 0, 4, 1}, {0, 1, 4, 2}, {0, 2, 4, 3}}));
}

TEST(RegionRuns, AllKeyGivesNothing) {
  auto p = picture(5, 4, key);
  EXPECT_TRUE(regionRuns(p.data(), 5, 4, false, key).empty());
}

TEST(RegionRuns, KeyRectangleIsCutOutIncludingAtTheRightEdge) {
  // 6 × 4, key at columns 2..3 of rows 1..2 and at column 5 of row 3.
  auto p = picture(6, 4, white);
  // Columns 2 and 3 of rows 1 and 2.
  paint(p, 6, 2, 1, 4, 3, key);
  paint(p, 6, 5, 3, 6, 4, key);
  // A run broken by key pixels splits in two. The key at column 5 of row 3 ends that row's run at
  // 5, with no empty run after it.
  EXPECT_EQ(regionRuns(p.data(), 6, 4, false, key), (std::vector<RunRect>{
                                                        {0, 0, 6, 1},
                                                        {0, 1, 2, 2},
                                                        {4, 1, 6, 2},
                                                        {0, 2, 2, 3},
                                                        {4, 2, 6, 3},
                                                        {0, 3, 5, 4},
                                                    }));
}

TEST(RegionRuns, KeyTouchingTheRightEdgeOfEveryRow) {
  auto p = picture(4, 2, white);
  paint(p, 4, 3, 0, 4, 2, key);
  EXPECT_EQ(regionRuns(p.data(), 4, 2, false, key),
            (std::vector<RunRect>{{0, 0, 3, 1}, {0, 1, 3, 2}}));
}

TEST(RegionRuns, BottomUpRowsAreReadFromTheEnd) {
  // Memory row 0 is the picture's bottom row: only it is keyed.
  auto p = picture(3, 2, white);
  paint(p, 3, 0, 0, 3, 1, key);
  // Memory row 0 is picture row 1, so only picture row 0 remains.
  EXPECT_EQ(regionRuns(p.data(), 3, 2, true, key), (std::vector<RunRect>{{0, 0, 3, 1}}));
}

TEST(RegionRuns, ComparesTheWholeValue) {
  // Same colour with something in the top byte is not the key.
  auto p = picture(2, 1, key | 0xFF000000u);
  // 0xFFFF00FF differs from 0x00FF00FF, so both pixels are kept.
  EXPECT_EQ(regionRuns(p.data(), 2, 1, false, key), (std::vector<RunRect>{{0, 0, 2, 1}}));
}

}  // namespace
}  // namespace pimsor::ui
