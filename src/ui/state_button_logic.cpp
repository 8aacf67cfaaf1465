#include "ui/state_button_logic.h"

namespace pimsor::ui {

ButtonReaction react(ButtonState state, ButtonEvent event) {
  ButtonReaction r{state};
  switch (event) {
    case ButtonEvent::mouseOverButton:
      if (state.hovered == 0) {
        r.setCapture = true;
        r.next.hovered = 1;
        r.restartFade = true;
      }
      break;
    case ButtonEvent::mouseOverOther:
      if (state.hovered == 1) {
        // While held, the capture stays so that the release still arrives.
        r.releaseCapture = state.pressed == 0;
        r.next.hovered = 0;
        r.restartFade = true;
      }
      break;
    case ButtonEvent::leftDown:
      r.next.pressed = 1;
      r.restartFade = true;
      break;
    case ButtonEvent::leftUp:
      // A release outside the button must also give up the capture kept
      // while held; otherwise every later click of the window would go to
      // this button until the mouse passed over it again.
      r.releaseCapture = state.hovered == 1 || state.pressed == 1;
      r.next.pressed = 0;
      r.restartFade = true;
      break;
  }
  return r;
}

FadeFrame fadeFrame(int frame, ButtonState state, int fadePressed) {
  const int stepAlpha = frame < 20 ? 30 : 50;
  if (state.hovered == 1 && state.pressed == 1) {
    if (fadePressed == 1) return {FadePicture::pressed, stepAlpha, false};
    if (frame >= 5) return {FadePicture::pressed, 0, true};
    return {FadePicture::pressed, 255, false};
  }
  return {restingPicture(state), stepAlpha, false};
}

FadePicture restingPicture(ButtonState state) {
  if (state.hovered == 1) return FadePicture::hover;
  return state.checked ? FadePicture::pressed : FadePicture::normal;
}

}  // namespace pimsor::ui
