// The main window's design table laid out at 100, 125, 150 and 200 %.
#include "form/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "views/main_window_design.h"

namespace pimsor::form {
namespace {

TEST(Scale, NearestPixelWithHalvesUp) {
  struct Case {
    int units, dpi, pixels;
  } cases[] = {
      {918, 144, 1377}, {627, 144, 941}, {1, 144, 2},    {-1, 144, -1}, {3, 144, 5},
      {10, 120, 13},    {627, 120, 784}, {627, 96, 627}, {0, 192, 0},   {313, 192, 626},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scale(c.units, c.dpi), c.pixels) << c.units << " at " << c.dpi;
}

TEST(PictureForDpi, TheSmallestThatIsLargeEnough) {
  struct Case {
    int dpi;
    const char* picture;
  } cases[] = {{96, "logo.png"},      {72, "logo.png"},      {120, "logo_150.png"},
               {144, "logo_150.png"}, {145, "logo_200.png"}, {192, "logo_200.png"},
               {288, "logo_200.png"}};
  for (const Case& c : cases) EXPECT_EQ(pictureForDpi("logo.png", c.dpi), c.picture) << c.dpi;
  EXPECT_EQ(pictureForDpi("menu_home_hover.bmp", 144), "menu_home_hover_150.bmp");
}

bool overlap(const Box& a, const Box& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The space from a's far edge to b's near edge along one axis, when b lies
// wholly after a on it.
int gapAfter(int a, int aSize, int b) {
  return b - (a + aSize);
}

class ScaledDesign : public ::testing::TestWithParam<int> {};

TEST_P(ScaledDesign, InsideTheParentNoNewOverlapsNoLostGaps) {
  const int dpi = GetParam();
  const WindowDesign& design = design::mainWindow();
  const std::vector<Box> boxes = scaledLayout(design, dpi);
  const Box window = scaledWindow(design, dpi);
  const double k = dpi / 96.0;
  ASSERT_EQ(boxes.size(), design.controls.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    const ControlDesign& c = design.controls[i];
    const Box& b = boxes[i];
    SCOPED_TRACE(c.name);
    // Sizes follow the scale to within the rounding of two edges.
    EXPECT_LE(std::abs(b.width - c.width * k), 1.0);
    EXPECT_LE(std::abs(b.height - c.height * k), 1.0);
    // Inside the parent, where the design puts it inside.
    const Box parent = c.parent < 0 ? window : boxes[static_cast<size_t>(c.parent)];
    const int pw = c.parent < 0 ? design.width : design.controls[c.parent].width;
    const int ph = c.parent < 0 ? design.height : design.controls[c.parent].height;
    if (c.x + c.width <= pw) {
      EXPECT_LE(b.x + b.width, parent.width);
    }
    if (c.y + c.height <= ph) {
      EXPECT_LE(b.y + b.height, parent.height);
    }
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const ControlDesign &a = design.controls[i], &b = design.controls[j];
      if (a.parent != b.parent) continue;
      SCOPED_TRACE(std::string(a.name) + " / " + b.name);
      const Box da{a.x, a.y, a.width, a.height}, db{b.x, b.y, b.width, b.height};
      const Box &sa = boxes[i], &sb = boxes[j];
      EXPECT_EQ(overlap(sa, sb), overlap(da, db));
      // Side by side or one above the other: the gap never shrinks, and
      // controls that touch keep touching.
      for (auto [d1, s1, d2, s2] : {std::tuple{da, sa, db, sb}, std::tuple{db, sb, da, sa}}) {
        const int gx = gapAfter(d1.x, d1.width, d2.x), gy = gapAfter(d1.y, d1.height, d2.y);
        if (gx >= 0) {
          EXPECT_GE(gapAfter(s1.x, s1.width, s2.x), gx);
          if (gx == 0) {
            EXPECT_EQ(gapAfter(s1.x, s1.width, s2.x), 0);
          }
        }
        if (gy >= 0) {
          EXPECT_GE(gapAfter(s1.y, s1.height, s2.y), gy);
          if (gy == 0) {
            EXPECT_EQ(gapAfter(s1.y, s1.height, s2.y), 0);
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledDesign, ::testing::Values(96, 120, 144, 192));

TEST(ScaledDesign, At100PercentEveryBoxIsTheDesignsAndAt150TheWindowIs1377By941) {
  const WindowDesign& design = design::mainWindow();
  const std::vector<Box> boxes = scaledLayout(design, 96);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const ControlDesign& c = design.controls[i];
    EXPECT_EQ(boxes[i], (Box{c.x, c.y, c.width, c.height})) << c.name;
  }
  EXPECT_EQ(scaledWindow(design, 96), (Box{0, 0, 918, 627}));
  EXPECT_EQ(scaledWindow(design, 144), (Box{0, 0, 1377, 941}));
}

}  // namespace
}  // namespace pimsor::form
