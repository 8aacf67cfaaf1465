#include "ui/fit_size.h"

#include <gtest/gtest.h>

namespace pimsor::ui {
namespace {

TEST(FitSize, KeepsProportionsAndNeverEnlarges) {
  struct Case {
    double iw, ih, w, h;
    Size expected;
  } cases[] = {
      {200, 100, 100, 100, {100, 50}},  // too wide
      {100, 200, 100, 100, {50, 100}},  // too tall
      {400, 400, 100, 50, {50, 50}},    // both, the height decides last
      {50, 20, 100, 100, {50, 20}},     // fits: own size
      {100, 100, 100, 100, {100, 100}},
      {300, 100, 200, 50, {150, 50}},  // width step then height step
      {3, 2, 2, 2, {2, 1}},            // 4/3 truncates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitSize(c.iw, c.ih, c.w, c.h), c.expected)
        << c.iw << "x" << c.ih << " into " << c.w << "x" << c.h;
  }
}

TEST(FitSize, CentredBelowTheTop) {
  const Size s = fitSize(200, 100, 100, 100);
  EXPECT_EQ(centreOffset(100, s.height), 25);
  EXPECT_EQ(centreOffset(100, s.width), 0);
  EXPECT_EQ(centreOffset(5, 2), 1);
}

}  // namespace
}  // namespace pimsor::ui
