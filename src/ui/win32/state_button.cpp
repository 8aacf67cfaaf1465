/*
 * Gives picture buttons a cross-fade between normal, hover and pressed pictures. dressStateButton
 * decodes the pictures into memory DCs, appends the button to a process-wide list and subclasses
 * its window with stateButtonProc. That procedure turns mouse and check messages into events,
 * applies the next state from react and may start a fade. Each fade runs on its own thread, finds
 * its button by list position, and draws each frame under the button's frameLock_ after checking
 * its run's cancelled flag. restartFade cancels the previous run and signals its event before
 * starting the next.
 */
#include "ui/win32/state_button.h"

#include "ui/win32/ole_picture.h"

namespace pimsor::ui {

struct FadeRun {
  // Manual-reset and initially unset, so once signalled it stays set and any later wait on it also
  // ends at once.
  win32::UniqueHandle cancelEvent{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  bool cancelled = false;  // guarded by the button's frame lock
};

StateButtonSettings& stateButtonSettings() {
  static StateButtonSettings settings;
  return settings;
}

void initialiseStateButtons() {
  stateButtonSettings().frameDelay = 10;
  stateButtonSettings().fadePressed = 1;
}

// ---- StateButton

namespace {

// Each call replaces the DC and bitmap; empty or unreadable bytes leave a fresh DC with no picture
// selected.
void preparePicture(const Bytes& bytes, win32::UniqueBitmap& bitmap, win32::UniqueMemDc& dc) {
  dc.reset(CreateCompatibleDC(nullptr));
  bitmap.reset(decodeBitmap(bytes));
  // The DC's stock bitmap is simply displaced; the DC is never released.
  if (bitmap) SelectObject(dc.get(), bitmap.get());
}

}  // namespace

void StateButton::preparePictures(const Bytes& normal, const Bytes& hover, const Bytes& pressed) {
  preparePicture(normal, normalBitmap_, normalDc_);
  preparePicture(hover, hoverBitmap_, hoverDc_);
  preparePicture(pressed, pressedBitmap_, pressedDc_);
  BITMAP info{};
  // Size comes from the normal picture alone; without one it keeps its last value, 0 at first.
  if (normalBitmap_ && GetObjectW(normalBitmap_.get(), sizeof info, &info)) {
    width_ = info.bmWidth;
    height_ = info.bmHeight;
  }
}

void StateButton::replacePictures(const Bytes& normal, const Bytes& hover, const Bytes& pressed) {
  {
    // Holding frameLock_ keeps a fade from blending from a DC while it is being replaced.
    std::lock_guard guard(frameLock_);
    preparePictures(normal, hover, pressed);
  }
  InvalidateRect(window_, nullptr, FALSE);
}

HDC StateButton::dcFor(FadePicture picture) const {
  switch (picture) {
    case FadePicture::hover:
      return hoverDc();
    case FadePicture::pressed:
      return pressedDc();
    case FadePicture::normal:
      break;
  }
  // Any value other than hover or pressed falls back to the normal picture.
  return normalDc();
}

// ---- the list

int StateButtonList::append(std::unique_ptr<StateButton> button) {
  std::lock_guard guard(lock_);
  buttons_.push_back(std::move(button));
  // The new button's position is the list size after the append, counting from 1.
  return static_cast<int>(buttons_.size());
}

std::pair<StateButton*, int> StateButtonList::find(HWND window) {
  std::lock_guard guard(lock_);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->window() == window) return {buttons_[i].get(), static_cast<int>(i + 1)};
  }
  return {nullptr, 0};
}

StateButton* StateButtonList::at(int position) {
  std::lock_guard guard(lock_);
  // Positions outside 1..size give nullptr.
  if (position < 1 || position > static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[static_cast<size_t>(position - 1)].get();
}

int StateButtonList::size() {
  std::lock_guard guard(lock_);
  return static_cast<int>(buttons_.size());
}

StateButtonList& stateButtons() {
  static StateButtonList* list = new StateButtonList;
  return *list;
}

// ---- dressing

void dressStateButton(HWND window, const Bytes& normal, const Bytes& hover, const Bytes& pressed) {
  auto button = std::make_unique<StateButton>();
  button->preparePictures(normal, hover, pressed);
  button->window_ = window;
  // A first value only; the procedure that SetWindowLongPtrW returns below takes over, unless it
  // is stateButtonProc itself, which would make the default path call back into the same
  // procedure.
  button->previousProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  // In the list before its procedure can run, so that every message
  // finds it.
  StateButton& added = *button;
  stateButtons().append(std::move(button));
  const auto replaced = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&stateButtonProc)));
  if (replaced && replaced != &stateButtonProc) added.previousProc_ = replaced;
}

// ---- drawing and fading

BOOL blendPicture(HWND window, HDC source, int alpha, int height, int width) {
  win32::WindowDc dc(window);
  // With no source-alpha flag, alpha is one opacity for the whole picture; for example, 128 mixes
  // it about half-and-half with what is already on the button.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
  return AlphaBlend(dc.get(), 0, 0, width, height, source, 0, 0, width, height, blend);
}

HWND controlUnderCursor() {
  POINT point{};
  GetCursorPos(&point);
  HWND window = WindowFromPoint(point);
  if (!window) return nullptr;
  ScreenToClient(window, &point);
  // CWP_ALL also counts hidden, disabled and transparent children; over no child, the window under
  // the cursor itself is returned.
  return ChildWindowFromPointEx(window, point, CWP_ALL);
}

namespace {

// Waits `microseconds` while handling the thread's messages; false when the
// fade was cancelled meanwhile.
bool waitFrame(HANDLE timer, HANDLE cancel, long long microseconds) {
  LARGE_INTEGER due;
  // A negative due time is relative, in 100-ns units: 10000 microseconds becomes -100000.
  due.QuadPart = -microseconds * 10;
  if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) return false;
  const HANDLE handles[2] = {timer, cancel};
  for (;;) {
    const DWORD result = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, 0xFF);
    if (result == WAIT_OBJECT_0) return true;
    // WAIT_OBJECT_0 + 1 is the cancel event, and any result but pending messages counts as
    // cancelled. Pending messages are dispatched and the wait resumes.
    if (result != WAIT_OBJECT_0 + 2) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

}  // namespace

void fadeStateButton(int position, const std::shared_ptr<FadeRun>& run) {
  StateButton* button = stateButtons().at(position);
  if (!button || !run) return;
  {
    std::lock_guard guard(button->frameLock_);
    // A run cancelled before its first frame never sets fading_.
    if (run->cancelled) return;
    // While fading_ is 1, WM_PAINT leaves the button to the fade's frames.
    button->fading_ = 1;
  }
  win32::UniqueHandle timer(CreateWaitableTimerW(nullptr, FALSE, nullptr));
  // Copied once, so a settings change applies from the next fade.
  const StateButtonSettings settings = stateButtonSettings();
  for (int frame = 1; frame <= fadeFrameCount; ++frame) {
    {
      std::lock_guard guard(button->frameLock_);
      if (run->cancelled) return;
      const FadeFrame step =
          fadeFrame(frame, button->state(), settings.fadePressed);
      if (step.stop) break;
      blendPicture(button->window_, button->dcFor(step.picture), step.alpha, button->height_,
                   button->width_);
    }
    // The wait is outside the lock, so restartFade and replacePictures are never held up for a
    // frame delay.
    if (!waitFrame(timer.get(), run->cancelEvent.get(), settings.frameDelay * 1000LL)) return;
  }
  std::lock_guard guard(button->frameLock_);
  // A cancelled run leaves fading_ to the fade that replaced it.
  if (!run->cancelled) button->fading_ = 0;
}

void restartFade(StateButton& button, int position) {
  auto run = std::make_shared<FadeRun>();
  {
    std::lock_guard guard(button.frameLock_);
    if (button.currentFade_) {
      // Set under frameLock_, so the old fade either finishes its current frame first or sees the
      // flag before drawing again.
      button.currentFade_->cancelled = true;
      SetEvent(button.currentFade_->cancelEvent.get());
    }
    button.currentFade_ = run;
  }
  // A fade that cannot run leaves the button as it is.
  win32::UniqueHandle thread =
      win32::startThread([position, run] { fadeStateButton(position, run); });
  if (thread) button.setFadeThread(std::move(thread));
}

LRESULT CALLBACK stateButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto [button, position] = stateButtons().find(window);
  if (!button) return DefWindowProcW(window, message, wParam, lParam);
  try {
    ButtonEvent event;
    switch (message) {
      case WM_MOUSEMOVE:
        // A move counts as over the button only when the control under the cursor is this window,
        // which matters while the button holds the capture.
        event = controlUnderCursor() == window ? ButtonEvent::mouseOverButton
                                               : ButtonEvent::mouseOverOther;
        break;
      case WM_LBUTTONDOWN:
        event = ButtonEvent::leftDown;
        break;
      case WM_LBUTTONUP:
        event = ButtonEvent::leftUp;
        break;
      // Once the capture is given up over the button, only this tells that
      // the mouse went: without it the button stays lit after a click.
      case WM_MOUSELEAVE:
        event = ButtonEvent::mouseOverOther;
        break;
      case BM_SETCHECK: {
        // The procedure beneath applies the check first, so the fade starts from the new check
        // state.
        const LRESULT result = CallWindowProcW(button->previousProc_, window, message, wParam, lParam);
        button->checked_ = wParam == BST_CHECKED;
        restartFade(*button, position);
        return result;
      }
      case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        // A check set before the button was dressed is read here first.
        button->checked_ =
            CallWindowProcW(button->previousProc_, window, BM_GETCHECK, 0, 0) == BST_CHECKED;
        // During a fade the paint only validates the area, and the next frame covers the button.
        if (button->fading_ == 0) {
          std::lock_guard guard(button->frameLock_);
          const FadePicture picture = restingPicture(button->state());
          blendPicture(window, button->dcFor(picture), 255, button->height_, button->width_);
        }
        EndPaint(window, &paint);
        return 0;
      }
      default:
        return CallWindowProcW(button->previousProc_, window, message, wParam, lParam);
    }
    const ButtonReaction reaction = react(button->state(), event);
    if (reaction.setCapture) SetCapture(window);
    if (reaction.releaseCapture) ReleaseCapture();
    // A release that leaves the button hovered asks for WM_MOUSELEAVE again.
    if (reaction.releaseCapture && reaction.next.hovered == 1) {
      TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, window, 0};
      TrackMouseEvent(&leave);
    }
    button->hovered_ = reaction.next.hovered;
    button->pressed_ = reaction.next.pressed;
    if (reaction.restartFade) restartFade(*button, position);
  } catch (...) {
    // Out of memory for a fade: the button keeps its current picture.
  }
  // Handled mouse messages still reach the procedure beneath after the state change.
  return CallWindowProcW(button->previousProc_, window, message, wParam, lParam);
}

}  // namespace pimsor::ui
