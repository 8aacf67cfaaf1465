// Skinned windows: what composeWindow draws for each child type and fit
// mode, binding, and the child procedures' state table.
#include "ui/win32/png_control.h"
#include "win32_support.h"

namespace pimsor::ui {
namespace {

namespace prop = png_property;
using test::pixelAt;

// Opaque colours in the 0xAARRGGBB layout that pixelAt returns.
constexpr uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF00FF00u, yellow = 0xFFFFFF00u,
                   grey = 0xFF808080u;

// Stores an integer as the HANDLE value of a window property.
void setInt(HWND w, const wchar_t* name, INT_PTR value) {
  SetPropW(w, name, reinterpret_cast<HANDLE>(value));
}

// Each test gets a hidden 300 × 200 top window whose background property points at a 60 × 40 grey
// image. Children are given a type and a fit mode as properties. compose renders the whole window
// through composeWindow. TearDown destroys the window before the fixture's images are destroyed,
// so no property points at a freed image while the window exists.
class PngControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = test::topWindow(100, 100, 300, 200, false);
    ASSERT_TRUE(window_);
    background_ = test::solidImage(60, 40, grey);
    SetPropW(window_, prop::backImage, background_.get());
  }
  void TearDown() override { DestroyWindow(window_); }

  HWND child(int x, int y, int w, int h, int type, int backType = 0, const wchar_t* cls = nullptr) {
    HWND c = test::childWindow(window_, x, y, w, h, cls);
    setInt(c, prop::type, type);
    setInt(c, prop::backType, backType);
    return c;
  }
  gdip::Image compose() { return composeWindow(window_, true); }

  HWND window_ = nullptr;
  gdip::Image background_;
};

TEST_F(PngControlTest, BackgroundIsStretchedOverTheWholeWindow) {
  gdip::Image out = compose();
  ASSERT_TRUE(out);
  EXPECT_EQ(out.width(), 300u);
  EXPECT_EQ(out.height(), 200u);
  // Points near both corners and at the centre show that the 60 × 40 background covers the whole
  // 300 × 200 window.
  for (POINT p : {POINT{8, 8}, POINT{150, 100}, POINT{291, 191}})
    EXPECT_EQ(pixelAt(out, p.x, p.y), grey);
}

TEST_F(PngControlTest, PictureChildInEachFitMode) {
  gdip::Image small = test::solidImage(20, 10, blue);
  gdip::Image wide = test::solidImage(200, 100, red);
  HWND stretched = child(10, 10, 40, 20, childPicture, fitStretch);
  HWND fitted = child(100, 10, 100, 100, childPicture, fitInside);
  HWND own = child(10, 150, 40, 30, childPicture, 0);
  SetPropW(stretched, prop::backImage, small.get());
  SetPropW(fitted, prop::backImage, wide.get());
  SetPropW(own, prop::backImage, small.get());
  gdip::Image out = compose();

  // The stretched child covers x 10..49 and y 10..29, so (44, 24) is still inside and (52, 32) is
  // outside.
  EXPECT_EQ(pixelAt(out, 12, 12), blue);  // stretched to 40 × 20
  EXPECT_EQ(pixelAt(out, 44, 24), blue);
  EXPECT_EQ(pixelAt(out, 52, 32), grey);

  // 200 × 100 into 100 × 100: 100 × 50, 25 below the child's top.
  EXPECT_EQ(pixelAt(out, 150, 10 + 22), grey);
  EXPECT_EQ(pixelAt(out, 150, 10 + 28), red);
  // x = 102 is red because the fitted width fills all 100 columns of the child.
  EXPECT_EQ(pixelAt(out, 102, 10 + 50), red);
  EXPECT_EQ(pixelAt(out, 150, 10 + 72), red);
  EXPECT_EQ(pixelAt(out, 150, 10 + 78), grey);

  // At its own size the picture covers x 10..29 and y 150..159, so (33, 152) and (12, 163) fall
  // outside it.
  EXPECT_EQ(pixelAt(out, 12, 152), blue);  // own size 20 × 10
  EXPECT_EQ(pixelAt(out, 28, 158), blue);
  EXPECT_EQ(pixelAt(out, 33, 152), grey);
  EXPECT_EQ(pixelAt(out, 12, 163), grey);
}

TEST_F(PngControlTest, ButtonChildShowsTheImageOfItsState) {
  gdip::Image normal = test::solidImage(30, 20, red), over = test::solidImage(30, 20, green),
              down = test::solidImage(30, 20, blue), disabled = test::solidImage(30, 20, yellow);
  HWND full = child(10, 10, 30, 20, childButton);
  HWND onlyNormal = child(60, 10, 30, 20, childButton);
  SetPropW(full, prop::normalImage, normal.get());
  SetPropW(full, prop::overImage, over.get());
  SetPropW(full, prop::downImage, down.get());
  SetPropW(full, prop::disableImage, disabled.get());
  SetPropW(onlyNormal, prop::normalImage, normal.get());
  struct Case {
    INT_PTR state;
    uint32_t expected;
  } cases[] = {{0, red}, {1, green}, {2, blue}, {3, yellow}, {7, red}};
  for (const Case& c : cases) {
    setInt(full, prop::drawState, c.state);
    setInt(onlyNormal, prop::drawState, c.state);
    gdip::Image out = compose();
    EXPECT_EQ(pixelAt(out, 20, 20), c.expected) << "state " << c.state;
    // A button with only a normal image draws nothing in states 1–3, leaving the grey background.
    EXPECT_EQ(pixelAt(out, 70, 20), c.state == 0 || c.state == 7 ? red : grey)
        << "state " << c.state;
  }
  // With no state property at all, the normal image is drawn.
  RemovePropW(full, prop::drawState);
  EXPECT_EQ(pixelAt(compose(), 20, 20), red);
}

TEST_F(PngControlTest, EditChildHasFillBorderAndText) {
  HWND edit = child(20, 20, 160, 40, childEdit, 0, L"EDIT");
  setInt(edit, prop::backColor, RGB(255, 255, 255));
  setInt(edit, prop::backAlpha, 255);
  setInt(edit, prop::orderColor, RGB(0, 0, 255));
  setInt(edit, prop::orderAlpha, 255);
  setInt(edit, prop::textColor, RGB(0, 0, 0));
  // A face the system has itself: GDI+ under Wine draws nothing with one
  // that the registry substitutes, as Tahoma is in our prefix.
  HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                           L"WenQuanYi Micro Hei");
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  gdip::Image blank = compose();
  // The one-pixel border lies on the child's own edges, at x = 20 and y = 20.
  EXPECT_EQ(pixelAt(blank, 20, 40), blue);          // border, left edge
  EXPECT_EQ(pixelAt(blank, 100, 20), blue);         // border, top edge
  EXPECT_EQ(pixelAt(blank, 100, 40), 0xFFFFFFFFu);  // fill
  EXPECT_EQ(pixelAt(blank, 10, 10), grey);

  SetWindowTextW(edit, L"Wg中文");
  gdip::Image written = compose();
  int ink = 0;
  for (int y = 23; y < 58; ++y)
    for (int x = 23; x < 90; ++x) ink += (pixelAt(written, x, y) & 0x00FFFFFFu) < 0x00808080u;
  EXPECT_GT(ink, 20);
  DeleteObject(font);
}

TEST_F(PngControlTest, EditChildWithoutFillColourGetsBlackAtItsAlpha) {
  HWND edit = child(20, 20, 60, 30, childEdit, 0, L"EDIT");
  setInt(edit, prop::orderColor, -1);
  EXPECT_EQ(pixelAt(compose(), 50, 35), grey);  // alpha missing: invisible
  setInt(edit, prop::backAlpha, 255);
  // With the fill colour unset, the fill is black at the given alpha.
  EXPECT_EQ(pixelAt(compose(), 50, 35), 0xFF000000u);
  setInt(edit, prop::backColor, -1);
  // A fill colour of -1 turns the fill off even with an alpha set.
  EXPECT_EQ(pixelAt(compose(), 50, 35), grey);  // no fill at all
}

TEST_F(PngControlTest, OverSizePictureShowsItsTopLeftPartOnly) {
  // 80 × 60: red top-left 40 × 30, blue elsewhere; the child is 40 × 30.
  gdip::Image picture = test::solidImage(80, 60, blue);
  {
    // The scope ends the Graphics before the picture is attached and composed.
    gdip::Graphics g;
    g.fromImage(picture);
    gdip::SolidBrush brush(red);
    g.fillRectangle(brush, 0, 0, 40, 30);
  }
  HWND edit = child(50, 50, 40, 30, childEdit, 0, L"EDIT");
  SetPropW(edit, prop::backImage, picture.get());
  setInt(edit, prop::backColor, -1);
  setInt(edit, prop::orderColor, RGB(0, 255, 0));
  setInt(edit, prop::orderAlpha, 255);
  SetWindowTextW(edit, L"text");
  gdip::Image out = compose();
  // Every pixel of the 40 × 30 child is red, so only the picture's top-left part is drawn; the
  // border and the text are not drawn over it.
  for (int y = 50; y < 80; ++y)
    for (int x = 50; x < 90; ++x)
      ASSERT_EQ(pixelAt(out, x, y), red) << x << "," << y;  // no border, no text
  // Points right of and below the child show that the rest of the picture is not drawn outside it.
  EXPECT_EQ(pixelAt(out, 95, 55), grey);
  EXPECT_EQ(pixelAt(out, 55, 85), grey);
}

TEST_F(PngControlTest, ChildrenWithoutTypeAreNotDrawn) {
  gdip::Image pic = test::solidImage(10, 10, blue);
  // Type 0 marks a child that composeWindow skips, even though it has a picture.
  HWND plain = child(10, 10, 10, 10, 0);
  SetPropW(plain, prop::backImage, pic.get());
  EXPECT_EQ(pixelAt(compose(), 15, 15), grey);
}

TEST_F(PngControlTest, AttachMakesTheWindowLayeredAndStartsOneTimer) {
  PngControl control;
  // attach refuses a null window and returns 0.
  EXPECT_EQ(control.attach(nullptr), 0);
  SetWindowLongPtrW(window_, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  ASSERT_EQ(control.attach(window_), 1);
  // The earlier extended style is replaced by WS_EX_LAYERED alone, not combined with it.
  EXPECT_EQ(GetWindowLongPtrW(window_, GWL_EXSTYLE), WS_EX_LAYERED);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(GetPropW(window_, prop::time)), 64);
  // Kill the first timer: a second attach must not start another one.
  ASSERT_TRUE(KillTimer(window_, caretTimerId));
  EXPECT_EQ(control.attach(window_), 1);
  EXPECT_FALSE(KillTimer(window_, caretTimerId));
  EXPECT_EQ(control.window(), window_);
  EXPECT_TRUE(IsWindow(control.window()));
}

TEST_F(PngControlTest, SetBackImageRefusesNoImageAndGoneWindows) {
  PngControl control;
  ASSERT_EQ(control.attach(window_), 1);
  gdip::Image image = test::solidImage(4, 4, red);
  RemovePropW(window_, prop::backImage);
  // A null image and bytes that are not a PNG are both refused, and the property is left unset.
  EXPECT_EQ(control.setBackImage(nullptr), 0);
  EXPECT_EQ(GetPropW(window_, prop::backImage), nullptr);
  EXPECT_EQ(control.setBackPng("not a png"), 0);
  EXPECT_EQ(GetPropW(window_, prop::backImage), nullptr);
  EXPECT_EQ(control.setBackImage(image.get()), 1);
  EXPECT_EQ(GetPropW(window_, prop::backImage), image.get());

  HWND gone = test::topWindow(0, 0, 10, 10, false);
  PngControl other;
  ASSERT_EQ(other.attach(gone), 1);
  // window() still returns the old handle after destruction, and setBackImage then returns 0.
  DestroyWindow(gone);
  EXPECT_FALSE(IsWindow(other.window()));
  EXPECT_EQ(other.setBackImage(image.get()), 0);
}

TEST_F(PngControlTest, WaitPictureIsShownWithItsTransparency) {
  const Bytes png = test::readFile(PIMSOR_SOURCE_DIR "/assets/wait.png");
  ASSERT_FALSE(png.empty());
  HWND wait = test::topWindow(200, 200, 443, 410, true);
  ASSERT_TRUE(skinWaitWindow(wait, png));
  EXPECT_EQ(GetWindowLongPtrW(wait, GWL_EXSTYLE), WS_EX_LAYERED);
  ASSERT_NE(GetPropW(wait, prop::backImage), nullptr);
  gdip::Image out = composeWindow(wait, true);
  EXPECT_EQ(test::alphaOf(pixelAt(out, 2, 2)), 0u);        // clear corner
  EXPECT_GT(test::alphaOf(pixelAt(out, 221, 100)), 200u);  // the card
  DestroyWindow(wait);
}

TEST_F(PngControlTest, BoundButtonFollowsItsStateTable) {
  HWND button = child(10, 10, 30, 20, childButton);
  PngControl control;
  ASSERT_EQ(control.attach(window_), 1);
  control.bindChildren();
  // childWndProc keeps the procedure the child had before binding.
  const auto previous = GetPropW(button, prop::childWndProc);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(button, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&buttonChildProc));
  control.bindChildren();  // a second binding keeps the first previous procedure
  EXPECT_EQ(GetPropW(button, prop::childWndProc), previous);

  const auto state = [&] { return reinterpret_cast<INT_PTR>(GetPropW(button, prop::drawState)); };
  // The state goes to 1 on hover and 2 on press, stays 2 on a move while pressed, and returns to 1
  // on release. It goes to 0 on leave, and a stray release at 0 changes nothing. Disabling gives
  // 3, a later move gives 1, and enabling gives 0.
  struct Step {
    UINT message;
    WPARAM wParam;
    INT_PTR expected;
  } steps[] = {
      {WM_MOUSEMOVE, 0, 1},  {WM_LBUTTONDOWN, 0, 2}, {WM_MOUSEMOVE, 0, 2},
      {WM_LBUTTONUP, 0, 1},  {WM_MOUSELEAVE, 0, 0},  {WM_LBUTTONUP, 0, 0},
      {WM_ENABLE, FALSE, 3}, {WM_MOUSEMOVE, 0, 1},   {WM_ENABLE, TRUE, 0},
  };
  // SendMessageW returns only after the procedure has run, so the state can be read at once.
  for (const Step& s : steps) {
    SendMessageW(button, s.message, s.wParam, 0);
    EXPECT_EQ(state(), s.expected) << "message " << s.message;
  }
}

TEST_F(PngControlTest, BoundEditTracksTheFocus) {
  HWND edit = child(10, 10, 100, 24, childEdit, 0, L"EDIT");
  PngControl control;
  ASSERT_EQ(control.attach(window_), 1);
  control.bindChildren();
  EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&editChildProc));
  // Focus is sent straight to the edit. focusParent and focusEdit then record the edit and its
  // parent, with the caret not yet shown.
  SendMessageW(edit, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(focusParent(), window_);
  EXPECT_EQ(focusEdit(), edit);
  EXPECT_EQ(caretVisible(), 0);
  // Losing focus clears both records.
  SendMessageW(edit, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(focusParent(), nullptr);
  EXPECT_EQ(focusEdit(), nullptr);
}

}  // namespace
}  // namespace pimsor::ui
