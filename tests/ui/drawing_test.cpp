// GDI+ start-up, the loading-dialog class record and the shadow's pictures:
// nothing here needs a display.
#include "ui/win32/load_dialog.h"
#include "ui/win32/window_shadow.h"
#include "win32_support.h"

namespace pimsor::ui {
namespace {

TEST(GdiplusStart, DrawingStartHappensOnceAndTheDialogStartIsItsOwn) {
  const ULONG_PTR first = drawingToken();
  ASSERT_NE(first, 0u);
  ensureGdiplus();
  EXPECT_EQ(drawingToken(), first);
  EXPECT_NE(gdiplusToken(), 0u);
  const GUID time = {0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
  EXPECT_TRUE(IsEqualGUID(timeDimension(), time));
}

TEST(LoadDialogClass, WindowsOfTheClassRunItsProcedure) {
  HWND window = CreateWindowExW(0, loadDialogClassName, L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&loadDialogProc));
  EXPECT_TRUE(DestroyWindow(window));
}

TEST(GdiplusWrappers, StatusOfTheLastCallIsKept) {
  gdip::Image image;
  EXPECT_FALSE(image.fromBytes("not a picture"));
  EXPECT_NE(gdip::lastStatus(), Gdiplus::Ok);
  EXPECT_TRUE(image.createBitmap(4, 4));
  EXPECT_EQ(gdip::lastStatus(), Gdiplus::Ok);
}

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

TEST(ShadowPicture, BlurredBlackRectangleInATransparentBorder) {
  const Bytes png = makeShadowPicture(100, 60, 20, 0, 255);
  gdip::Image image;
  ASSERT_TRUE(image.fromBytes(png));
  ASSERT_EQ(image.width(), 140u);
  ASSERT_EQ(image.height(), 100u);
  EXPECT_EQ(test::pixelAt(image, 70, 50), 0xFF000000u);      // solid middle
  EXPECT_EQ(test::alphaOf(test::pixelAt(image, 0, 0)), 0u);  // corner clear
  const uint32_t edge =
      test::alphaOf(test::pixelAt(image, 20, 50)) + test::alphaOf(test::pixelAt(image, 19, 50));
  EXPECT_NEAR(int(edge), 255, 12);  // half across the edge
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
