#pragma once
// The form toolkit on real Win32 controls.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "form/form.h"
#include "form/scaling.h"

namespace pimsor::form {

// Image-file bytes of a design picture by its name ("logo.png").
using PictureSource = Bytes (*)(const char* name);

class Win32Form : public Form {
 public:
  // Creates the window hidden, centred in the work area of the monitor under
  // the pointer, with every control of the design laid out at the window's
  // DPI, or at the largest that fits that work area (placeWindow); its class
  // shows the executable's icon with that resource number (0: the system's
  // default icon). Places the handlers see (left, setLeft) stay in design
  // units.
  Win32Form(const WindowDesign& design, PictureSource pictures, const wchar_t* className,
            int iconResource = 0);
  ~Win32Form() override;
  Win32Form(const Win32Form&) = delete;
  Win32Form& operator=(const Win32Form&) = delete;

  bool visible(int id) const override;
  void setVisible(int id, bool visible) override;
  bool enabled(int id) const override;
  void setEnabled(int id, bool enabled) override;
  int left(int id) const override;
  void setLeft(int id, int x) override;
  Text text(int id) const override;
  void setText(int id, const Text& text) override;
  Bytes picture(int id) const override;
  void setPicture(int id, Bytes imageFile) override;
  void setChecked(int id, bool checked) override;
  void setProgress(int id, int position) override;
  void setHint(int id, const Text& hint) override;
  void setFocus(int id) override;
  int focus() const override;
  void* handle(int id) const override;

  void setListItems(int id, const std::vector<Text>& captions, const Bytes& iconStrip) override;
  int selectedIndex(int id) const override;
  Text itemCaption(int id, int index) const override;
  void selectItem(int id, int index) override;
  void makeItemVisible(int id, int index) override;

  void* windowHandle() const override { return window_; }
  void showWindow() override;
  bool windowVisible() const override;
  void minimise() override;
  void requestDestroy() override;
  bool destroyRequested() const override { return destroyRequested_; }
  void messageBox(const Text& text, const Text& caption) override;
  bool askYesNo(const Text& text, const Text& caption) override;
  Text browseForFolder(const Text& prompt, const Text& startFolder) override;
  Capture capture() override;

  // A picture button's normal, hover and pressed pictures, made for the
  // window's DPI, and the button's size in pixels.
  struct ButtonPictures {
    Bytes normal, hover, pressed;
    int width = 0, height = 0;
  };
  ButtonPictures buttonPictures(int id) const;
  bool destroyed() const { return window_ == nullptr; }

  // The DPI the window is laid out at, and a design length at it. It is
  // the monitor's, or less where the window would not fit its work area.
  int dpi() const { return dpi_; }
  int scaled(int designUnits) const;
  // Lays everything out again at `dpi` in the window rectangle `bounds`,
  // then runs the handler of onDpiChanged.
  void changeDpi(int dpi, const RECT& bounds);
  // The monitor's DPI changed, or the window moved to a monitor of another
  // (WM_DPICHANGED): placed on the monitor that `suggested` lies on, at the
  // largest scale that fits there, as near the suggested corner as fits.
  void followMonitor(int monitorDpi, const RECT& suggested);
  // Placed again where it stands, if it is on another monitor than it was
  // placed on, or where the work area may have changed.
  void keepOnMonitor(bool evenOnTheSameMonitor);
  void onDpiChanged(std::function<void()> handler) { dpiChanged_ = std::move(handler); }

  struct ControlData;  // per control, reachable from its window

 private:
  static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
  void createControls();
  void makeFonts();
  HFONT fontOf(const ControlDesign& cd) const;
  void loadDesignPictures(ControlData& d);
  void fillImageList(int id);
  Box scaledPlace(const ControlData& d) const;
  void place(int id);
  ControlData& data(int id) const;
  bool giveFocusBack();

  const WindowDesign& design_;
  PictureSource pictures_;
  HWND window_ = nullptr;
  // The control that gets the focus when the window is next activated.
  HWND focusOnActivation_ = nullptr;
  bool destroyRequested_ = false;
  int dpi_ = 96;
  HMONITOR monitor_ = nullptr;  // the one it was last placed on
  std::function<void()> dpiChanged_;
  std::vector<std::unique_ptr<ControlData>> controls_;
  struct Resources;
  std::unique_ptr<Resources> res_;
};

// Creates the wait window: borderless, centred, visible, without input;
// width and height in design units, scaled to the primary monitor's DPI.
HWND createWaitWindow(int width, int height, const Text& title);

}  // namespace pimsor::form
