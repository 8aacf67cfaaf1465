#pragma once
// The form without a window system: every property is a field, events are
// raised by the test through raise(), and the dialogs answer from scripts.
#include <string>
#include <vector>

#include "form/form.h"

namespace pimsor::form {

class MemoryForm : public Form {
 public:
  explicit MemoryForm(const WindowDesign& design);

  bool visible(int id) const override { return c(id).visible; }
  void setVisible(int id, bool v) override { c(id).visible = v; }
  bool enabled(int id) const override { return c(id).enabled; }
  void setEnabled(int id, bool e) override { c(id).enabled = e; }
  int left(int id) const override { return c(id).left; }
  void setLeft(int id, int x) override { c(id).left = x; }
  Text text(int id) const override { return c(id).text; }
  void setText(int id, const Text& text) override;
  Bytes picture(int id) const override { return c(id).picture; }
  void setPicture(int id, Bytes image) override { c(id).picture = std::move(image); }
  void setChecked(int id, bool checked) override { c(id).checked = checked; }
  void setProgress(int id, int position) override { c(id).progress = position; }
  void setFocus(int id) override { focus_ = id; }
  int focus() const override { return focus_; }
  void* handle(int) const override { return nullptr; }

  void setListItems(int id, const std::vector<Text>& captions, const Bytes& iconStrip) override;
  int selectedIndex(int id) const override { return c(id).selected; }
  Text itemCaption(int id, int index) const override;
  int findItemByPrefix(int id, const Text& prefix) const override;
  void selectItem(int id, int index) override;
  void makeItemVisible(int id, int index) override { c(id).visibleItem = index; }

  void* windowHandle() const override { return nullptr; }
  void showWindow() override { shown_ = true; }
  bool windowVisible() const override { return shown_; }
  void minimise() override { minimised_ = true; }
  void requestDestroy() override { destroyRequested_ = true; }
  bool destroyRequested() const override { return destroyRequested_; }
  void messageBox(const Text& text, const Text& caption) override;
  Text browseForFolder(const Text& prompt) override;
  Capture capture() override { return captureImage; }

  // Test-facing state.
  struct Control {
    bool visible = true, enabled = true, checked = false;
    int left = 0, progress = 0, selected = -1, visibleItem = -1;
    Text text;
    Bytes picture;
    std::vector<Text> items;
    Bytes iconStrip;
  };
  Control& c(int id) { return controls_.at(static_cast<size_t>(id)); }
  const Control& c(int id) const { return controls_.at(static_cast<size_t>(id)); }
  bool minimised() const { return minimised_; }

  struct Message {
    Text text, caption;
  };
  std::vector<Message> messages;        // every message box shown, in order
  std::vector<Text> folderPrompts;      // every folder browser shown
  std::vector<Text> folderAnswers;      // answers given in order; empty = cancel
  Capture captureImage;

 private:
  const WindowDesign& design_;
  std::vector<Control> controls_;
  int focus_ = -1;
  bool shown_ = false, minimised_ = false, destroyRequested_ = false;
};

}  // namespace pimsor::form
