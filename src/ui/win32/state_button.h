#pragma once
// Picture buttons that cross-fade between their normal, hover and pressed
// pictures. Each dressed button keeps its pictures in memory DCs; every
// state change starts a short fade on a thread of its own, which blends
// the target picture over the button a little at a time.
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/win32/handles.h"
#include "ui/state_button_logic.h"

namespace pimsor::ui {

// The module's two settings, given their values at start-up.
struct StateButtonSettings {
  int frameDelay = 10;  // milliseconds between two frames of a fade
  int fadePressed = 1;  // 1: the pressed picture fades in too
};
StateButtonSettings& stateButtonSettings();
void initialiseStateButtons();

struct FadeRun;

class StateButton {
 public:
  StateButton() = default;
  StateButton(const StateButton&) = delete;
  StateButton& operator=(const StateButton&) = delete;

  // Decodes the pictures into memory DCs (the normal one sets the size).
  void preparePictures(const Bytes& normal, const Bytes& hover, const Bytes& pressed);
  // The same for a button already dressed: waits for a frame being drawn,
  // and repaints the button with the new pictures.
  void replacePictures(const Bytes& normal, const Bytes& hover, const Bytes& pressed);

  int height() const { return height_; }
  int width() const { return width_; }
  HWND window() const { return window_; }
  int hovered() const { return hovered_; }
  int pressed() const { return pressed_; }
  bool checked() const { return checked_; }
  ButtonState state() const { return {hovered_, pressed_, checked_}; }
  int fading() const { return fading_; }
  void setFading(int value) { fading_ = value; }
  WNDPROC previousProc() const { return previousProc_; }
  HDC normalDc() const { return normalDc_.get(); }
  HDC hoverDc() const { return hoverDc_.get(); }
  HDC pressedDc() const { return pressedDc_.get(); }
  HDC dcFor(FadePicture picture) const;
  HANDLE fadeThread() const { return fadeThread_.get(); }
  void setFadeThread(win32::UniqueHandle thread) { fadeThread_ = std::move(thread); }

 private:
  friend void dressStateButton(HWND, const Bytes&, const Bytes&, const Bytes&);
  friend void restartFade(StateButton&, int);
  friend void fadeStateButton(int, const std::shared_ptr<FadeRun>&);
  friend LRESULT CALLBACK stateButtonProc(HWND, UINT, WPARAM, LPARAM);

  win32::UniqueBitmap normalBitmap_, hoverBitmap_, pressedBitmap_;
  win32::UniqueMemDc normalDc_, hoverDc_, pressedDc_;
  std::atomic<WNDPROC> previousProc_{nullptr};
  HWND window_ = nullptr;
  std::atomic<int> hovered_{0};
  win32::UniqueHandle fadeThread_;
  std::atomic<int> fading_{0};
  std::atomic<int> pressed_{0};
  // The button's own check state (BM_GETCHECK of the procedure beneath),
  // kept here for the fades, which run on threads of their own.
  std::atomic<bool> checked_{false};
  int width_ = 0;
  int height_ = 0;

  // Held while a frame is drawn and while a fade is replaced, so that a
  // replaced fade never draws again.
  std::mutex frameLock_;
  std::shared_ptr<FadeRun> currentFade_;
};

// The program's dressed buttons in dressing order, guarded: the dressing
// thread appends while the GUI thread and the fades look buttons up.
// Positions count from 1. Buttons are never removed.
class StateButtonList {
 public:
  int append(std::unique_ptr<StateButton> button);
  std::pair<StateButton*, int> find(HWND window);
  StateButton* at(int position);
  int size();

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<StateButton>> buttons_;
};

// Lives until the process ends: fade threads may still run during exit.
StateButtonList& stateButtons();

// Dresses one button: its pictures are image-file bytes (empty: none).
void dressStateButton(HWND window, const Bytes& normal, const Bytes& hover, const Bytes& pressed);
LRESULT CALLBACK stateButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Stops the button's running fade before its next frame and starts anew.
void restartFade(StateButton& button, int position);
// Body of a fade thread for the button at `position`.
void fadeStateButton(int position, const std::shared_ptr<FadeRun>& run);
BOOL blendPicture(HWND window, HDC source, int alpha, int height, int width);
HWND controlUnderCursor();

}  // namespace pimsor::ui
