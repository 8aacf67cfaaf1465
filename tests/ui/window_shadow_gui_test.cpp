// The main window's shadow and the colour-keyed shape it is cut with.
#include "ui/win32/window_shadow.h"
#include "ui/win32/window_shape.h"
#include "win32_support.h"

namespace pimsor::ui {
namespace {

// RGB packs red in the low byte, which is the layout bmpPicture expects.
constexpr COLORREF magenta = RGB(255, 0, 255), white = RGB(255, 255, 255);

RECT rectOf(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

// Each test gets a fresh visible 50 × 50 popup at (40, 40), destroyed afterwards.
class WindowShapeTest : public ::testing::Test {
 protected:
  void SetUp() override { window_ = test::topWindow(40, 40, 50, 50); }
  void TearDown() override { DestroyWindow(window_); }
  // Whether (x, y) of the window lies in its region; no region: -1.
  int inRegion(int x, int y) {
    // GetWindowRgn copies into an existing region, so an empty one is made first and deleted after
    // the test. ERROR means the window has no region.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(window_, r);
    const int result = kind == ERROR ? -1 : PtInRegion(r, x, y) ? 1 : 0;
    DeleteObject(r);
    return result;
  }
  HWND window_ = nullptr;
};

TEST_F(WindowShapeTest, SizesTheWindowToThePictureAndCutsTheKeyOut) {
  WindowShape shape;
  // 64 × 32 white, with a magenta block touching the right edge.
  const Bytes bmp = test::bmpPicture(64, 32, white, RECT{40, 8, 64, 24}, magenta);
  // The result 1 means success. The fourth argument asks for a region cut along the key colour.
  ASSERT_EQ(shape.shapeFromPicture(window_, bmp, magenta, true), 1);
  const RECT r = rectOf(window_);
  EXPECT_EQ(r.right - r.left, 64);
  EXPECT_EQ(r.bottom - r.top, 32);
  EXPECT_EQ(shape.width(), 64);
  EXPECT_EQ(shape.height(), 32);
  struct Probe {
    int x, y, inside;
  } probes[] = {{0, 0, 1},   {39, 8, 1},  {40, 8, 0}, {63, 8, 0},
                {63, 23, 0}, {63, 24, 1}, {50, 4, 1}, {10, 31, 1}};
  for (const Probe& p : probes) EXPECT_EQ(inRegion(p.x, p.y), p.inside) << p.x << "," << p.y;
}

TEST_F(WindowShapeTest, NoKeyPixelGivesTheWholePicture) {
  WindowShape shape;
  ASSERT_EQ(shape.shapeFromPicture(window_, test::bmpPicture(20, 10, white), magenta, true), 1);
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  // Without key pixels the region is a single rectangle covering the whole 20 × 10 picture.
  ASSERT_EQ(GetWindowRgn(window_, r), SIMPLEREGION);
  RECT box;
  GetRgnBox(r, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 10);
  DeleteObject(r);
}

TEST_F(WindowShapeTest, AllKeyLeavesTheWindowUnclipped) {
  WindowShape shape;
  ASSERT_EQ(shape.shapeFromPicture(window_, test::bmpPicture(20, 10, magenta), magenta, true), 1);
  // A picture made only of key pixels leaves no region at all, so GetWindowRgn fails and inRegion
  // gives -1.
  EXPECT_EQ(inRegion(5, 5), -1);
}

TEST_F(WindowShapeTest, WithoutRegionOnlySizesAndUnusablePicturesFail) {
  WindowShape shape;
  // With false the window is only resized to the picture, 30 wide here.
  ASSERT_EQ(shape.shapeFromPicture(window_, test::bmpPicture(30, 12, magenta), magenta, false), 1);
  EXPECT_EQ(inRegion(5, 5), -1);
  EXPECT_EQ(rectOf(window_).right - rectOf(window_).left, 30);
  EXPECT_EQ(shape.shapeFromPicture(window_, "garbage", magenta, true), 0);
  // Undecodable bytes and a null window each return 0.
  EXPECT_EQ(shape.shapeFromPicture(nullptr, test::bmpPicture(4, 4, white), magenta, true), 0);
  // The picture stays in its DC for painting.
  EXPECT_NE(shape.pictureDc(), nullptr);
}

class WindowShadowTest : public ::testing::Test {
 protected:
  // below_ lies under the main window so WindowFromPoint has something to find in the shadow band.
  // The 50 ms pump lets both windows show.
  void SetUp() override {
    below_ = test::topWindow(0, 0, 1200, 900);
    main_ = test::topWindow(100, 80, 918, 627);
    test::pump(50);
  }
  void TearDown() override {
    if (IsWindow(main_)) DestroyWindow(main_);
    DestroyWindow(below_);
  }
  HWND below_ = nullptr;
  HWND main_ = nullptr;
};

TEST_F(WindowShadowTest, SurroundsTheMainWindowAndFollowsIt) {
  WindowShadow shadow;
  shadow.attach(main_, 20);
  HWND window = shadow.shadowWindow();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(shadow.attached(), 1);
  wchar_t cls[32] = {};
  GetClassNameW(window, cls, 32);
  // "#32770" is the system dialog class.
  EXPECT_STREQ(cls, L"#32770");
  EXPECT_EQ(GetWindow(window, GW_OWNER), main_);
  EXPECT_TRUE(IsWindowVisible(window));
  const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  // Layered plus transparent makes mouse input pass through the shadow to the windows beneath.
  EXPECT_EQ(ex & (WS_EX_TRANSPARENT | WS_EX_LAYERED), WS_EX_TRANSPARENT | WS_EX_LAYERED);
  RECT r = rectOf(window);
  // A shadow size of 20 on each side gives 100-20=80, 80-20=60, 918+40=958 and 627+40=667.
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right - r.left, 958);
  EXPECT_EQ(r.bottom - r.top, 667);

  // There is no pump after the move, so the shadow must follow during the SetWindowPos call
  // itself. It lands at 200-20=180 and 150-20=130.
  SetWindowPos(main_, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  r = rectOf(window);
  EXPECT_EQ(r.left, 180);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right - r.left, 958);

  // A second attach changes nothing.
  shadow.attach(main_, 5);
  EXPECT_EQ(shadow.shadowWindow(), window);
  EXPECT_EQ(shadow.shadowSize(), 20);
  EXPECT_EQ(shadow.attached(), 1);
}

TEST_F(WindowShadowTest, HoleOverTheMainWindowAndClicksPassThroughTheBand) {
  WindowShadow shadow;
  shadow.attach(main_, 20);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // Region points are relative to the shadow window. The band is 0–19 and the hole runs from 20 up
  // to 20+918=938 across and 20+627=647 down, both exclusive, so (937,646) lies in the hole and
  // (938,646) in the band.
  ASSERT_NE(GetWindowRgn(shadow.shadowWindow(), region), ERROR);
  EXPECT_TRUE(PtInRegion(region, 5, 5));
  EXPECT_TRUE(PtInRegion(region, 950, 660));
  EXPECT_FALSE(PtInRegion(region, 20, 20));
  EXPECT_FALSE(PtInRegion(region, 937, 646));
  EXPECT_TRUE(PtInRegion(region, 938, 646));
  DeleteObject(region);

  // The screen point (85, 65) is inside the shadow at (80, 60) but outside the main window at
  // (100, 80), so the hit falls through to below_.
  EXPECT_EQ(WindowFromPoint(POINT{85, 65}), below_);   // the band
  EXPECT_EQ(WindowFromPoint(POINT{500, 400}), main_);  // the hole
}

TEST_F(WindowShadowTest, GoneAfterTheMainWindowCloses) {
  WindowShadow shadow;
  shadow.attach(main_, 20);
  HWND window = shadow.shadowWindow();
  // DefWindowProc destroys the main window on WM_CLOSE, and Windows destroys owned windows with
  // their owner.
  SendMessageW(main_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(main_));
  EXPECT_EQ(shadow.attached(), 0);
}

TEST_F(WindowShadowTest, RefreshRebuildsForTheCurrentRectangle) {
  WindowShadow shadow;
  shadow.attach(main_, 20);
  // The window keeps its (100, 80) position while taking a 400 × 300 size. refresh(10) then gives
  // 100-10=90, 80-10=70, 400+20=420 and 300+20=320.
  SetWindowPos(main_, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  shadow.refresh(10);
  const RECT r = rectOf(shadow.shadowWindow());
  EXPECT_EQ(r.left, 90);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right - r.left, 420);
  EXPECT_EQ(r.bottom - r.top, 320);
  EXPECT_EQ(shadow.attached(), 1);
}

}  // namespace
}  // namespace pimsor::ui
