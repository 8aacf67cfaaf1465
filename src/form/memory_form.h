#pragma once
// The form without a window system: every property is a field, events are
// raised by the test through raise(), and the dialogs answer from scripts.
//
// It refuses what the real window refuses, so that a test cannot pass on
// behaviour the program lacks:
// - mouse events (Click, LeftDown, LeftUp) reach only a control that is
//   shown and enabled, with all its parents, in a window that is not
//   minimised;
// - an activation of a list with no selected item never comes;
// - the focus follows the rules of Form::setFocus; pressEnter() delivers
//   Enter to the control that has it, hidden or not.
// Where the two must differ: the capture is the picture the test supplies;
// a control covered by another one (the status overlay) still takes
// input; and the window takes input before it is first shown, so tests
// need not show it.
#include <string>
#include <vector>

#include "form/form.h"

namespace pimsor::form {

class MemoryForm : public Form {
 public:
  explicit MemoryForm(const WindowDesign& design);

  bool visible(int id) const override { return c(id).visible; }
  void setVisible(int id, bool v) override;
  bool enabled(int id) const override { return c(id).enabled; }
  void setEnabled(int id, bool e) override;
  int left(int id) const override { return c(id).left; }
  void setLeft(int id, int x) override { c(id).left = x; }
  Text text(int id) const override { return c(id).text; }
  void setText(int id, const Text& text) override;
  Bytes picture(int id) const override { return c(id).picture; }
  void setPicture(int id, Bytes image) override { c(id).picture = std::move(image); }
  void setChecked(int id, bool checked) override { c(id).checked = checked; }
  void setProgress(int id, int position) override { c(id).progress = position; }
  void setHint(int id, const Text& hint) override;
  void setFocus(int id) override;
  int focus() const override { return focus_; }
  void* handle(int) const override { return nullptr; }

  void setListItems(int id, const std::vector<Text>& captions, const Bytes& iconStrip) override;
  int selectedIndex(int id) const override { return c(id).selected; }
  Text itemCaption(int id, int index) const override;
  void selectItem(int id, int index) override;
  void makeItemVisible(int id, int index) override { c(id).visibleItem = index; }

  void* windowHandle() const override { return nullptr; }
  void showWindow() override { shown_ = true; }
  bool windowVisible() const override { return shown_; }
  void minimise() override;
  void requestDestroy() override { destroyRequested_ = true; }
  bool destroyRequested() const override { return destroyRequested_; }
  void messageBox(const Text& text, const Text& caption) override;
  bool askYesNo(const Text& text, const Text& caption) override;
  Text browseForFolder(const Text& prompt, const Text& startFolder) override;
  Capture capture() override { return captureImage; }

  // Test-facing state.
  struct Control {
    bool visible = true, enabled = true, checked = false;
    int left = 0, progress = 0, selected = -1, visibleItem = -1;
    Text text;
    Text hint;  // edit boxes only
    Bytes picture;
    std::vector<Text> items;
    Bytes iconStrip;
  };
  Control& c(int id) { return controls_.at(static_cast<size_t>(id)); }
  const Control& c(int id) const { return controls_.at(static_cast<size_t>(id)); }
  bool minimised() const { return minimised_; }
  // The user restores the window from the taskbar, which activates it.
  void restore();
  // The user presses Enter: it goes to the control that has the focus, an
  // activation for a list, Enter for a single-line edit box.
  void pressEnter();

  struct Message {
    Text text, caption;
  };
  std::vector<Message> messages;        // every message box shown, in order
  std::vector<Message> questions;       // every yes/no question asked, in order
  std::vector<bool> answers;            // answers given in order; none left = No
  std::vector<Text> folderPrompts;      // every folder browser shown
  std::vector<Text> folderStarts;       // the folder each opened at
  std::vector<Text> folderAnswers;      // answers given in order; empty = cancel
  Capture captureImage;

 protected:
  bool takesEvent(int id, Event event) const override;

 private:
  int parentOf(int id) const { return design_.controls[static_cast<size_t>(id)].parent; }
  bool within(int id, int ancestor) const;
  bool enabledWithParents(int id) const;
  bool shownWithParents(int id) const;

  const WindowDesign& design_;
  std::vector<Control> controls_;
  int focus_ = -1;
  int focusOnActivation_ = -1;
  bool shown_ = false, minimised_ = false, destroyRequested_ = false;
};

}  // namespace pimsor::form
