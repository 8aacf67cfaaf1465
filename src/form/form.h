#pragma once
// The form toolkit: the main window and its controls, built from the
// window's design table. Handlers talk to controls only through this
// interface; the Windows adapter drives real Win32 controls and the
// in-memory adapter lets native tests run the same handlers.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "base/text.h"

namespace pimsor::form {

enum class Kind {
  PictureBox,
  PictureButton,
  PushButton,
  EditBox,
  Label,
  TransparentLabel,
  ListView,
  ProgressBar,
};

// Enter: the Enter key in a single-line edit box.
enum class Event { Click, LeftDown, LeftUp, TextChanged, ItemActivated, Enter };

constexpr int32_t kNoColour = -1;
inline constexpr int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

enum Flags : unsigned {
  kMultiLine = 1,
  kCentred = 2,
  kLargeText = 4,  // the page headers' size
};

// One row of the window's design. Texts are UTF-8 source literals; the
// pictures name design assets (see assets/).
struct ControlDesign {
  const char* name;
  Kind kind;
  int parent;  // index of the parent row, -1 for the window itself
  int x, y, width, height;
  bool visible;
  bool enabled;
  const char* text;
  int32_t background;
  int32_t foreground;
  unsigned flags;
  const char* picture;         // picture boxes: background picture
  const char* hoverPicture;    // picture buttons: hover and pressed pictures
  const char* pressedPicture;  // (the normal one is `picture`)
};

struct WindowDesign {
  const char* title;
  int width, height;
  int32_t background;
  std::span<const ControlDesign> controls;
};

// A window capture: colours as 0x00BBGGRR, row by row.
struct Capture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class Form {
 public:
  virtual ~Form() = default;

  // Control properties. Ids are rows of the design table.
  virtual bool visible(int id) const = 0;
  virtual void setVisible(int id, bool visible) = 0;
  virtual bool enabled(int id) const = 0;
  virtual void setEnabled(int id, bool enabled) = 0;
  virtual int left(int id) const = 0;
  virtual void setLeft(int id, int x) = 0;
  virtual Text text(int id) const = 0;
  // Raises TextChanged on edit boxes, also when the text is the same.
  virtual void setText(int id, const Text& text) = 0;
  virtual Bytes picture(int id) const = 0;
  virtual void setPicture(int id, Bytes imageFile) = 0;
  virtual void setChecked(int id, bool checked) = 0;
  virtual void setProgress(int id, int position) = 0;
  // The grey hint an empty edit box shows, also while it has the focus; any
  // other kind of control ignores it.
  virtual void setHint(int id, const Text& hint) = 0;
  // Refused for a control that is disabled or lies in a disabled one. While
  // the window is minimised the control gets the focus when the window is
  // next activated; it also gets back, on activation, the focus it held when
  // the window was deactivated, as long as it is shown and enabled then.
  // Hiding the control that has the focus hands it to the control's parent.
  virtual void setFocus(int id) = 0;
  virtual int focus() const = 0;  // -1 when no control of ours has it
  virtual void* handle(int id) const = 0;

  // List views.
  virtual void setListItems(int id, const std::vector<Text>& captions, const Bytes& iconStrip) = 0;
  virtual int selectedIndex(int id) const = 0;  // -1 when none
  virtual Text itemCaption(int id, int index) const = 0;
  virtual void selectItem(int id, int index) = 0;  // selected and focused, the only one
  virtual void makeItemVisible(int id, int index) = 0;

  // The window.
  virtual void* windowHandle() const = 0;
  virtual void showWindow() = 0;
  virtual bool windowVisible() const = 0;
  virtual void minimise() = 0;
  // Asks for the window's destruction; it happens when events are next
  // processed, and the program ends then.
  virtual void requestDestroy() = 0;
  virtual bool destroyRequested() const = 0;
  virtual void messageBox(const Text& text, const Text& caption) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool askYesNo(const Text& text, const Text& caption) = 0;
  // Opens at `startFolder` where it names one; empty when cancelled.
  virtual Text browseForFolder(const Text& prompt, const Text& startFolder) = 0;
  virtual Capture capture() = 0;

  // Events: one handler per control and kind.
  void on(int id, Event event, std::function<void()> handler) {
    handlers_[{id, event}] = std::move(handler);
  }
  bool handles(int id, Event event) const { return handlers_.count({id, event}) != 0; }
  // Runs the handler, unless the control could not have raised the event
  // now: an activation of a list with no selected item never comes, so a
  // handler never has to wonder which item was meant.
  void raise(int id, Event event) {
    if (!takesEvent(id, event)) return;
    auto it = handlers_.find({id, event});
    if (it != handlers_.end()) it->second();
  }

 protected:
  virtual bool takesEvent(int id, Event event) const {
    return event != Event::ItemActivated || selectedIndex(id) >= 0;
  }

 private:
  std::map<std::pair<int, Event>, std::function<void()>> handlers_;
};

// The list-view rule both adapters keep over their captions.
Text captionAt(const std::vector<Text>& captions, int index);  // empty when out of range

}  // namespace pimsor::form

namespace pimsor::form {

// A control of a form, so handlers read like the design: c(id).hide().
class ControlRef {
 public:
  ControlRef(Form& form, int id) : form_(form), id_(id) {}
  void show() const { form_.setVisible(id_, true); }
  void hide() const { form_.setVisible(id_, false); }
  void enable(bool on) const { form_.setEnabled(id_, on); }
  int left() const { return form_.left(id_); }
  void setLeft(int x) const { form_.setLeft(id_, x); }
  void setText(const Text& t) const { form_.setText(id_, t); }
  void setPicture(Bytes b) const { form_.setPicture(id_, std::move(b)); }
  void focus() const { form_.setFocus(id_); }

 private:
  Form& form_;
  int id_;
};

}  // namespace pimsor::form
