/*
 * Checks the pure button logic through tables. react maps a state and a mouse event to the next
 * state plus three flags for capture and fading. restingPicture picks the picture a still button
 * shows. fadeFrame takes a frame number, a state and a fadePressed setting, and gives the picture,
 * its alpha and whether to stop. A ButtonState holds two flags, the first set when the mouse comes
 * over the button and the second when the left button goes down, plus a third checked flag.
 */
#include "ui/state_button_logic.h"

#include <gtest/gtest.h>

namespace pimsor::ui {
namespace {

// Two-value braces leave the checked flag at its default, which only the checked test below sets.
// For example, pressed {1, 1} with mouseOverOther must become heldOutside {0, 1}.
constexpr ButtonState idle{0, 0}, hovered{1, 0}, pressed{1, 1}, heldOutside{0, 1};

TEST(StateButtonTransitions, Table) {
  using E = ButtonEvent;
  // Each row is one transition, and the name is there only to label a failing row.
  struct Case {
    const char* name;
    ButtonState from;
    E event;
    ButtonReaction expected;
  } cases[] = {
      // next, setCapture, releaseCapture, restartFade
      {"enter", idle, E::mouseOverButton, {hovered, true, false, true}},
      {"move inside", hovered, E::mouseOverButton, {hovered, false, false, false}},
      {"move inside while pressed", pressed, E::mouseOverButton, {pressed, false, false, false}},
      {"leave", hovered, E::mouseOverOther, {idle, false, true, true}},
      {"leave while held keeps capture",
       pressed,
       E::mouseOverOther,
       {heldOutside, false, false, true}},
      {"move outside", idle, E::mouseOverOther, {idle, false, false, false}},
      {"move outside while held",
       heldOutside,
       E::mouseOverOther,
       {heldOutside, false, false, false}},
      {"come back while held", heldOutside, E::mouseOverButton, {pressed, true, false, true}},
      {"press", hovered, E::leftDown, {pressed, false, false, true}},
      {"release over", pressed, E::leftUp, {hovered, false, true, true}},
      {"release outside gives up the capture", heldOutside, E::leftUp, {idle, false, true, true}},
      {"stray release", idle, E::leftUp, {idle, false, false, true}},
  };
  // EXPECT_EQ keeps the loop going after a mismatch, so one run reports every wrong row, each
  // tagged with its name.
  for (const Case& c : cases) EXPECT_EQ(react(c.from, c.event), c.expected) << c.name;
}

TEST(StateButtonTransitions, RestingPictureIsNeverThePressedOne) {
  EXPECT_EQ(restingPicture(idle), FadePicture::normal);
  EXPECT_EQ(restingPicture(hovered), FadePicture::hover);
  // Once the fade ends, a pressed button rests on the hover picture because the mouse is still
  // over it.
  EXPECT_EQ(restingPicture(pressed), FadePicture::hover);
  EXPECT_EQ(restingPicture(heldOutside), FadePicture::normal);
}

// The menu button of the page shown rests pressed, and shows its hover
// while the mouse is over it; no mouse event unchecks it.
TEST(StateButtonTransitions, ACheckedButtonRestsOnItsPressedPicture) {
  // The third brace value sets checked. This makes the normal resting picture turn into the
  // pressed one, while hover still wins when the mouse is over the button.
  const ButtonState checkedIdle{0, 0, true}, checkedHovered{1, 0, true};
  EXPECT_EQ(restingPicture(checkedIdle), FadePicture::pressed);
  EXPECT_EQ(restingPicture(checkedHovered), FadePicture::hover);
  EXPECT_EQ(fadeFrame(1, checkedIdle, 1), (FadeFrame{FadePicture::pressed, 30, false}));
  EXPECT_EQ(fadeFrame(30, checkedHovered, 1), (FadeFrame{FadePicture::hover, 50, false}));
  // Every event is tried from the checked hovered state, and checked must survive each one.
  for (ButtonEvent e : {ButtonEvent::mouseOverButton, ButtonEvent::mouseOverOther,
                        ButtonEvent::leftDown, ButtonEvent::leftUp})
    EXPECT_TRUE(react(checkedHovered, e).next.checked);
}

TEST(FadeSchedule, ThirtyThenFiftyFromFrameTwenty) {
  for (int fadePressed : {1, 0}) {
    for (int n = 1; n <= fadeFrameCount; ++n) {
      // Frames 1 to 19 draw at alpha 30 and frames 20 onward at 50. This holds for both
      // fadePressed values, since none of these states is pressed.
      const int alpha = n < 20 ? 30 : 50;
      EXPECT_EQ(fadeFrame(n, hovered, fadePressed), (FadeFrame{FadePicture::hover, alpha, false}))
          << n;
      EXPECT_EQ(fadeFrame(n, idle, fadePressed), (FadeFrame{FadePicture::normal, alpha, false}))
          << n;
      EXPECT_EQ(fadeFrame(n, heldOutside, fadePressed),
                (FadeFrame{FadePicture::normal, alpha, false}))
          << n;
    }
  }
}

TEST(FadeSchedule, PressedFadesInWhenFadePressedIsOne) {
  EXPECT_EQ(fadeFrame(1, pressed, 1), (FadeFrame{FadePicture::pressed, 30, false}));
  EXPECT_EQ(fadeFrame(19, pressed, 1), (FadeFrame{FadePicture::pressed, 30, false}));
  EXPECT_EQ(fadeFrame(20, pressed, 1), (FadeFrame{FadePicture::pressed, 50, false}));
  EXPECT_EQ(fadeFrame(30, pressed, 1), (FadeFrame{FadePicture::pressed, 50, false}));
}

TEST(FadeSchedule, PressedDrawnAtOnceOtherwiseAndStopsAtFrameFive) {
  // Any fadePressed other than 1, including 2 and -1, draws the pressed picture fully opaque
  // (alpha 255) for frames 1 to 4, then reports stop from frame 5 on.
  for (int fadePressed : {0, 2, -1}) {
    for (int n = 1; n <= 4; ++n)
      EXPECT_EQ(fadeFrame(n, pressed, fadePressed), (FadeFrame{FadePicture::pressed, 255, false}))
          << n;
    EXPECT_TRUE(fadeFrame(5, pressed, fadePressed).stop);
    EXPECT_TRUE(fadeFrame(30, pressed, fadePressed).stop);
  }
}

TEST(FadeSchedule, LessThanOnePercentOfTheFormerPictureRemains) {
  double remaining = 1.0;
  for (int n = 1; n <= fadeFrameCount; ++n)
    remaining *= 1.0 - fadeFrame(n, hovered, 1).alpha / 255.0;
  EXPECT_LT(remaining, 0.01);
}

}  // namespace
}  // namespace pimsor::ui
