#pragma once
// A soft drop shadow around a window: a second, click-through layered
// window owned by the target, holding a blurred black rectangle with a
// hole where the target lies, following the target's moves.
#include <windows.h>

#include <optional>

#include "base/text.h"
#include "ui/win32/window_shape.h"

namespace pimsor::ui {

class WindowShadow {
 public:
  WindowShadow() = default;
  // Unhooks a target that outlives the shadow, so its messages never reach
  // a destroyed object.
  ~WindowShadow();
  WindowShadow(const WindowShadow&) = delete;
  WindowShadow& operator=(const WindowShadow&) = delete;

  // The target's messages arrive here; the result is the target's own.
  LRESULT handleTargetMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Creates and shows the shadow and hooks the target; once only.
  void attach(HWND target, int size);
  BOOL destroyShadow();
  // Rebuilds the shadow for the target's current rectangle.
  void refresh(std::optional<int> size = std::nullopt);

  HWND shadowWindow() const { return shadowWindow_; }
  HWND target() const { return target_; }
  int attached() const { return attached_; }
  int shadowSize() const { return shadowSize_; }

 private:
  // Window procedure given to the target: finds this object through a
  // property on the target and hands it the message.
  static LRESULT CALLBACK forwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void readTargetRect();
  void placeShadow();
  void showShadow(const Bytes& picture);

  Bytes maskPicture_;
  RECT targetRect_{};
  HWND shadowWindow_ = nullptr;
  WNDPROC previousProc_ = nullptr;
  int shadowSize_ = 0;
  int attached_ = 0;
  WindowShape shape_;
  HWND target_ = nullptr;
};

// PNG of a black width × height rectangle blurred by `size` inside a
// transparent border of `size`, with the rectangle itself cleared.
Bytes hollowShadowPicture(int width, int height, int size);
// BMP, white with a magenta width × height hole inside a border of `size`.
Bytes makeShadowMask(int width, int height, int size);
HWND createShadowWindow(HWND owner, int width, int height);
void showLayeredPng(HWND window, const Bytes& png);
void makeClickThrough(HWND window);

}  // namespace pimsor::ui
