#include "ui/colour.h"

#include <gtest/gtest.h>

namespace pimsor::ui {
namespace {

TEST(SwapRedBlue, ExchangesLowestAndThirdBytes) {
  EXPECT_EQ(swapRedBlue(0x00FF00FF), 0x00FF00FFu);
  EXPECT_EQ(swapRedBlue(0x00123456), 0x00563412u);
  EXPECT_EQ(swapRedBlue(swapRedBlue(0xAB123456)), 0xAB123456u);
  EXPECT_EQ(swapRedBlue(0x000000FF), 0x00FF0000u);  // Windows red -> DIB red
}

TEST(ToArgb, OpacityThenRedGreenBlue) {
  EXPECT_EQ(toArgb(0x000000FF, 255), 0xFFFF0000u);  // Windows red
  EXPECT_EQ(toArgb(0x00FF0000, 128), 0x800000FFu);  // Windows blue
  EXPECT_EQ(toArgb(0x00123456, 0), 0x00563412u);
  EXPECT_EQ(toArgb(0, 255), 0xFF000000u);  // the shadow's black
}

}  // namespace
}  // namespace pimsor::ui
