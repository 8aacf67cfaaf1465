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

namespace pimsor::form {
namespace {

bool inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Common screens with their taskbar (40 pixels at 100 %, scaled with the
// screen): the window keeps the monitor's scale where it fits, else takes
// the largest scale that fits, centred in the work area.
TEST(PlaceWindow, TheLargestScaleThatFitsTheWorkAreaCentredThere) {
  struct Case {
    const char* screen;
    Box workArea;
    int monitorDpi;
    Placement expected;
  } cases[] = {
      // 1377 x 941 at 150 % is too wide: 133 DPI makes 1272 x 869.
      {"1280 x 1024 at 150 %", {0, 0, 1280, 964}, 144, {133, {4, 47, 1272, 869}}},
      // 1148 x 784 at 125 % is too high: 110 DPI makes 1052 x 718.
      {"1366 x 768 at 125 %", {0, 0, 1366, 718}, 120, {110, {157, 0, 1052, 718}}},
      {"1920 x 1080 at 150 %", {0, 0, 1920, 1020}, 144, {144, {271, 39, 1377, 941}}},
      {"1024 x 768 at 100 %", {0, 0, 1024, 728}, 96, {96, {53, 50, 918, 627}}},
      // A second monitor right of the first, its taskbar on the left.
      {"1280 x 1024 at 150 % beside another",
       {1980, 0, 1220, 1024},
       144,
       {127, {1983, 97, 1214, 829}}},
      // Smaller than the window at 100 %: never less, shown from the corner.
      {"800 x 600 at 100 %", {0, 0, 800, 560}, 96, {96, {0, 0, 918, 627}}},
      {"800 x 600 at 150 %", {0, 0, 800, 540}, 144, {96, {0, 0, 918, 627}}},
      {"a monitor below 96 DPI", {0, 0, 1920, 1040}, 72, {96, {501, 206, 918, 627}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const Placement got = placeWindow(c.workArea, c.monitorDpi, 918, 627);
    EXPECT_EQ(got, c.expected) << got.dpi << ": " << got.window.x << "," << got.window.y << " "
                               << got.window.width << " x " << got.window.height;
    EXPECT_EQ(got.window.width, scale(918, got.dpi));
    EXPECT_EQ(got.window.height, scale(627, got.dpi));
    if (got.window.width <= c.workArea.width) {
      EXPECT_TRUE(inside(got.window, c.workArea));
      // Nothing larger would have fitted.
      if (got.dpi < c.monitorDpi) {
        EXPECT_TRUE(scale(918, got.dpi + 1) > c.workArea.width ||
                    scale(627, got.dpi + 1) > c.workArea.height);
      }
    }
  }
}

// A window dropped on a monitor, or grown by a change of scale, stays where
// it was put as far as it fits there.
TEST(PlaceWindow, AWantedCornerIsKeptAsFarAsTheWindowFits) {
  const Box area{0, 0, 1920, 1040};
  struct Case {
    Point wanted, got;
  } cases[] = {
      {{100, 50}, {100, 50}},    // fits where it is
      {{-48, 20}, {0, 20}},      // half off the left edge: pulled in
      {{1000, 500}, {543, 99}},  // off the bottom right: pulled in
      {{-300, -300}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Placement p = placeWindow(area, 144, 918, 627, c.wanted);
    EXPECT_EQ(p.dpi, 144);
    EXPECT_EQ(p.window.x, c.got.x) << c.wanted.x << "," << c.wanted.y;
    EXPECT_EQ(p.window.y, c.got.y) << c.wanted.x << "," << c.wanted.y;
    EXPECT_TRUE(inside(p.window, area));
  }
}

}  // namespace
}  // namespace pimsor::form
