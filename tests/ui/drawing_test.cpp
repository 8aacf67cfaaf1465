// GDI+ pictures and the shadow's pictures: nothing here needs a display.
#include <utility>

#include "ui/win32/window_shadow.h"
#include "win32_support.h"

namespace pimsor::ui {
namespace {

TEST(GdiplusWrappers, PngRoundTripKeepsAlpha) {
  gdip::Image image = test::solidImage(7, 5, 0x80FF0000u);
  const Bytes png = image.saveToBytes(gdip::pngFormat);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  gdip::Image back;
  ASSERT_TRUE(back.fromBytes(png));
  EXPECT_EQ(back.width(), 7u);
  EXPECT_EQ(back.height(), 5u);
  EXPECT_EQ(test::pixelAt(back, 3, 2), 0x80FF0000u);
}

TEST(DesignPictures, KeptAtTheirSizeAndFilteredDownTo24BitBmpAtAnother) {
  const Bytes png = test::solidImage(60, 40, 0xFF3366CCu).saveToBytes(gdip::pngFormat);
  EXPECT_EQ(win32::bmpAtSize(png, 60, 40), png);
  const Bytes bmp = win32::bmpAtSize(png, 40, 27);
  ASSERT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24u);  // bits per pixel, what OLE reads
  gdip::Image image;
  ASSERT_TRUE(image.fromBytes(bmp));
  EXPECT_EQ(image.width(), 40u);
  EXPECT_EQ(image.height(), 27u);
  // The edges keep the colour: the filter reads no transparent border.
  for (auto [x, y] : {std::pair{20, 13}, std::pair{0, 0}, std::pair{39, 26}})
    EXPECT_TRUE(test::closeTo(test::pixelAt(image, x, y) & 0xFFFFFFu, 0x3366CCu, 2))
        << x << "," << y;
  EXPECT_EQ(win32::bmpAtSize("not a picture", 4, 4), "not a picture");
}

TEST(ShadowPicture, BlurredBlackBandInATransparentBorderAroundAClearHole) {
  const Bytes png = hollowShadowPicture(100, 60, 20);
  gdip::Image image;
  ASSERT_TRUE(image.fromBytes(png));
  ASSERT_EQ(image.width(), 140u);
  ASSERT_EQ(image.height(), 100u);
  EXPECT_EQ(test::alphaOf(test::pixelAt(image, 70, 50)), 0u);  // the hole
  EXPECT_EQ(test::alphaOf(test::pixelAt(image, 0, 0)), 0u);  // corner clear
  // Just outside the rectangle's edge the blur has about half its strength.
  EXPECT_NEAR(int(test::alphaOf(test::pixelAt(image, 19, 50))), 128, 16);
  const uint32_t band = test::pixelAt(image, 10, 50);
  EXPECT_GT(test::alphaOf(band), 0u);  // soft, not cut
  EXPECT_LT(test::alphaOf(band), 128u);
  EXPECT_EQ(band & 0x00FFFFFFu, 0u);  // and black
}

TEST(ShadowMask, WhiteWithAMagentaHole) {
  const Bytes bmp = makeShadowMask(100, 60, 20);
  ASSERT_EQ(bmp.substr(0, 2), "BM");
  gdip::Image image;
  ASSERT_TRUE(image.fromBytes(bmp));
  ASSERT_EQ(image.width(), 140u);
  ASSERT_EQ(image.height(), 100u);
  const uint32_t white = 0xFFFFFFFFu, magenta = 0xFFFF00FFu;
  EXPECT_EQ(test::pixelAt(image, 0, 0), white);
  EXPECT_EQ(test::pixelAt(image, 19, 19), white);
  EXPECT_EQ(test::pixelAt(image, 20, 20), magenta);
  EXPECT_EQ(test::pixelAt(image, 119, 79), magenta);
  EXPECT_EQ(test::pixelAt(image, 120, 80), white);
  EXPECT_EQ(test::pixelAt(image, 139, 99), white);
}

}  // namespace
}  // namespace pimsor::ui
