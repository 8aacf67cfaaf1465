#pragma once
// The rules of an animated picture button, apart from any window: which
// mouse events change its state, and what each frame of a fade draws.

namespace pimsor::ui {

// 1 while the mouse is over the button / between press and release.
// `checked`: the button stands for what is shown (a menu button of the
// page on screen), so it rests on its pressed picture.
struct ButtonState {
  int hovered = 0;
  int pressed = 0;
  bool checked = false;
  bool operator==(const ButtonState&) const = default;
};

enum class ButtonEvent {
  mouseOverButton,  // a mouse move with the cursor over the button itself
  mouseOverOther,   // a mouse move with the cursor over any other window
  leftDown,
  leftUp,
};

struct ButtonReaction {
  ButtonState next;
  bool setCapture = false;
  bool releaseCapture = false;
  bool restartFade = false;
  bool operator==(const ButtonReaction&) const = default;
};

ButtonReaction react(ButtonState state, ButtonEvent event);

enum class FadePicture { normal, hover, pressed };

struct FadeFrame {
  FadePicture picture = FadePicture::normal;
  int alpha = 0;
  // Leave the fade at once, drawing nothing and without waiting.
  bool stop = false;
  bool operator==(const FadeFrame&) const = default;
};

inline constexpr int fadeFrameCount = 30;

// What frame `frame` (1 to fadeFrameCount) of a fade draws for the state
// read at that frame. With fadePressed other than 1 a press is drawn at
// full opacity and the fade stops at frame 5.
FadeFrame fadeFrame(int frame, ButtonState state, int fadePressed);

// The picture a repaint outside a fade shows: the pressed one only for a
// checked button the mouse is not over.
FadePicture restingPicture(ButtonState state);

}  // namespace pimsor::ui
