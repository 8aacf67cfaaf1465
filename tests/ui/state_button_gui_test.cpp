// Dressed picture buttons: states, capture, fades and repaints on a real
// window.
#include "ui/win32/state_button.h"
#include "win32_support.h"

namespace pimsor::ui {
namespace {

// COLORREF values (0x00BBGGRR) for making pictures, and the same colours as 0xRRGGBB for comparing
// with screen pixels.
constexpr COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
constexpr uint32_t redRgb = 0xFF0000, greenRgb = 0x00FF00, blueRgb = 0x0000FF, yellowRgb = 0xFFFF00;

// Settings are reset before and after each test, so changes do not carry over. The button is an 80
// × 40 child at (20, 20) in a 300 × 200 parent, and pumping lets both windows appear.
class StateButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stateButtonSettings() = {};
    parent_ = test::topWindow(60, 60, 300, 200);
    button_ = test::childWindow(parent_, 20, 20, 80, 40);
    ASSERT_TRUE(button_);
    test::pump(50);
  }
  void TearDown() override {
    // Fades are waited out before the parent is destroyed.
    moveCursor(250, 150);  // away from the button, within the parent
    waitForFades();
    DestroyWindow(parent_);
    stateButtonSettings() = {};
  }

  StateButton& dress(const Bytes& normal) {
    // The hover picture is green and the pressed picture blue, each 80 × 40.
    dressStateButtons({DressTarget{button_, normal, test::bmpPicture(80, 40, green),
                                   test::bmpPicture(80, 40, blue)}});
    // find returns the registered button and its position, or a null pointer if the window was not
    // dressed.
    StateButton* b = stateButtons().find(button_).first;
    EXPECT_NE(b, nullptr);
    return *b;
  }
  StateButton& dress() { return dress(test::bmpPicture(80, 40, red)); }

  // Puts the cursor at (x, y) of the parent's client area and tells the button.
  void moveCursor(int x, int y) {
    POINT p{x, y};
    ClientToScreen(parent_, &p);
    SetCursorPos(p.x, p.y);
    // enter and leave send the same message, so the button can tell them apart only by the cursor
    // position set above.
    if (IsWindow(button_)) SendMessageW(button_, WM_MOUSEMOVE, 0, 0);
  }
  // (60, 40) is the button's centre in the parent's client area; (250, 150) is outside the button
  // but inside the parent.
  void enter() { moveCursor(60, 40); }
  void leave() { moveCursor(250, 150); }
  // Returns true at once if the window has no button. Otherwise it pumps until no fade is marked
  // and the fade thread, if any, has ended.
  bool waitForFades() {
    StateButton* b = stateButtons().find(button_).first;
    if (!b) return true;
    return test::pumpUntil([&] {
      HANDLE t = b->fadeThread();
      return b->fading() == 0 && (!t || WaitForSingleObject(t, 0) == WAIT_OBJECT_0);
    });
  }
  // Samples the centre of the button as shown on screen.
  uint32_t shown() { return test::screenPixel(button_, 40, 20); }
  // Paints straight onto the window's DC, bypassing the button's own painting, so a later repaint
  // shows whether it drew anything.
  void paintYellow() {
    HDC dc = GetDC(button_);
    RECT r{0, 0, 80, 40};
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(button_, dc);
  }

  HWND parent_ = nullptr;
  HWND button_ = nullptr;
};

TEST_F(StateButtonTest, DressingPreparesThePicturesAndReplacesTheProcedure) {
  const LONG_PTR before = GetWindowLongPtrW(button_, GWLP_WNDPROC);
  StateButton& b = dress();
  EXPECT_EQ(b.window(), button_);
  EXPECT_EQ(b.width(), 80);
  EXPECT_EQ(b.height(), 40);
  // The procedure the window had before dressing is kept as previousProc.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(b.previousProc()), before);
  EXPECT_EQ(GetWindowLongPtrW(button_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&stateButtonProc));
  EXPECT_NE(b.normalDc(), nullptr);
  EXPECT_EQ(b.hovered(), 0);
  EXPECT_EQ(b.pressed(), 0);
  EXPECT_EQ(b.fadeThread(), nullptr);
}

TEST_F(StateButtonTest, EnteringFadesToTheHoverPictureOnce) {
  StateButton& b = dress();
  enter();
  EXPECT_EQ(b.hovered(), 1);
  EXPECT_EQ(GetCapture(), button_);
  HANDLE first = b.fadeThread();
  ASSERT_NE(first, nullptr);
  // Moves within the button keep the same fade thread.
  enter();  // moving inside starts nothing new
  enter();
  EXPECT_EQ(b.fadeThread(), first);
  ASSERT_TRUE(waitForFades());
  EXPECT_TRUE(test::closeTo(shown(), greenRgb)) << std::hex << shown();

  leave();
  EXPECT_EQ(b.hovered(), 0);
  // Leaving releases the capture taken on entering.
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_TRUE(waitForFades());
  EXPECT_TRUE(test::closeTo(shown(), redRgb)) << std::hex << shown();
}

TEST_F(StateButtonTest, PressAndReleaseOverTheButton) {
  StateButton& b = dress();
  enter();
  SendMessageW(button_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
  EXPECT_EQ(b.pressed(), 1);
  ASSERT_TRUE(waitForFades());
  EXPECT_TRUE(test::closeTo(shown(), blueRgb)) << std::hex << shown();
  SendMessageW(button_, WM_LBUTTONUP, 0, MAKELPARAM(40, 20));
  EXPECT_EQ(b.pressed(), 0);
  // Releasing over the button goes back to hover and releases the capture.
  EXPECT_EQ(b.hovered(), 1);
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_TRUE(waitForFades());
  EXPECT_TRUE(test::closeTo(shown(), greenRgb)) << std::hex << shown();
}

TEST_F(StateButtonTest, LeavingWhileHeldKeepsTheCaptureUntilTheRelease) {
  StateButton& b = dress();
  enter();
  SendMessageW(button_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
  leave();
  EXPECT_EQ(b.hovered(), 0);
  EXPECT_EQ(b.pressed(), 1);
  EXPECT_EQ(GetCapture(), button_);
  // (200, 100) lies outside the 80 × 40 button, so the release returns to the normal red picture.
  SendMessageW(button_, WM_LBUTTONUP, 0, MAKELPARAM(200, 100));
  EXPECT_EQ(b.pressed(), 0);
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_TRUE(waitForFades());
  EXPECT_TRUE(test::closeTo(shown(), redRgb)) << std::hex << shown();
}

TEST_F(StateButtonTest, PressedPictureAtOnceWhenNotFading) {
  // With fadePressed at 0 the pressed picture appears at once, and no fade is marked.
  stateButtonSettings().fadePressed = 0;
  StateButton& b = dress();
  enter();
  ASSERT_TRUE(waitForFades());
  SendMessageW(button_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
  ASSERT_TRUE(waitForFades());
  EXPECT_EQ(shown(), blueRgb);
  EXPECT_EQ(b.fading(), 0);
  SendMessageW(button_, WM_LBUTTONUP, 0, MAKELPARAM(40, 20));
}

TEST_F(StateButtonTest, RepaintDrawsNothingDuringAFadeAndTheRestingPictureAfter) {
  StateButton& b = dress();
  enter();
  ASSERT_TRUE(waitForFades());
  // Marks a fade as running with no thread behind it, so a repaint draws nothing and the yellow
  // stays.
  b.setFading(1);
  paintYellow();
  InvalidateRect(button_, nullptr, FALSE);
  UpdateWindow(button_);
  EXPECT_EQ(shown(), yellowRgb);
  b.setFading(0);
  InvalidateRect(button_, nullptr, FALSE);
  UpdateWindow(button_);
  // With no fade marked, the repaint draws the resting hover picture.
  EXPECT_EQ(shown(), greenRgb);
  SendMessageW(button_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
  ASSERT_TRUE(waitForFades());
  InvalidateRect(button_, nullptr, FALSE);
  UpdateWindow(button_);
  EXPECT_EQ(shown(), greenRgb);  // pressed repaints show the hover picture
  SendMessageW(button_, WM_LBUTTONUP, 0, MAKELPARAM(40, 20));
}

TEST_F(StateButtonTest, ANewTransitionStopsTheRunningFade) {
  stateButtonSettings().frameDelay = 50;  // a fade now lasts 1.5 s
  StateButton& b = dress();
  enter();
  HANDLE first = nullptr;
  // The duplicate keeps the first thread waitable after the button starts another.
  DuplicateHandle(GetCurrentProcess(), b.fadeThread(), GetCurrentProcess(), &first, SYNCHRONIZE,
                  FALSE, 0);
  // About 120 ms in, the first fade is still running when the cursor leaves.
  test::pump(120);
  leave();
  // Leaving starts a fresh fade thread in place of the first.
  EXPECT_NE(b.fadeThread(), first);
  EXPECT_EQ(WaitForSingleObject(first, 400), WAIT_OBJECT_0);  // well before its 30 frames
  CloseHandle(first);
  ASSERT_TRUE(waitForFades());
  EXPECT_EQ(b.fading(), 0);
}

TEST_F(StateButtonTest, EmptyNormalPictureDrawsNothing) {
  // An empty normal picture leaves the size at 0 × 0, and repaints leave the yellow in place.
  StateButton& b = dress(Bytes());
  EXPECT_EQ(b.width(), 0);
  EXPECT_EQ(b.height(), 0);
  paintYellow();
  enter();
  ASSERT_TRUE(waitForFades());
  InvalidateRect(button_, nullptr, FALSE);
  UpdateWindow(button_);
  EXPECT_EQ(shown(), yellowRgb);
}

TEST_F(StateButtonTest, DressingOnItsOwnThreadMakesEachButtonFindable) {
  HWND second = test::childWindow(parent_, 120, 20, 80, 40);
  // Dressing runs on another thread; both targets have empty hover and pressed pictures.
  startDressingStateButtons({DressTarget{button_, test::bmpPicture(80, 40, red), {}, {}},
                             DressTarget{second, test::bmpPicture(80, 40, red), {}, {}}});
  ASSERT_TRUE(test::pumpUntil([&] {
    return GetWindowLongPtrW(second, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&stateButtonProc);
  }));
  const auto [first, firstPosition] = stateButtons().find(button_);
  const auto [other, otherPosition] = stateButtons().find(second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(other, nullptr);
  // The buttons are registered at adjacent positions in the order given, and at() returns the same
  // pointer for a position.
  EXPECT_EQ(otherPosition, firstPosition + 1);
  EXPECT_EQ(stateButtons().at(otherPosition), other);
}

}  // namespace
}  // namespace pimsor::ui
