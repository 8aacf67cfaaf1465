/*
 * Keeps each control's state in a Control record indexed by its design id, and imitates the real
 * window's focus and input rules on plain fields. Focus moves with setVisible, setEnabled,
 * setFocus, minimise and restore: while minimised, it is parked in focusOnActivation_ and restore
 * hands it back only if that control can still take it. Dialogs record what was asked and take
 * scripted answers from the front of their queues.
 */
#include "form/memory_form.h"

namespace pimsor::form {

// One Control per design control, pushed in design order, so a control's id is its index in
// controls_.
MemoryForm::MemoryForm(const WindowDesign& design) : design_(design) {
  for (const ControlDesign& d : design.controls) {
    Control ctl;
    ctl.visible = d.visible;
    ctl.enabled = d.enabled;
    ctl.left = d.x;
    ctl.text = gbk(d.text);
    controls_.push_back(std::move(ctl));
  }
}

bool MemoryForm::within(int id, int ancestor) const {
  // Walks up through parents until parentOf gives a negative id; a control counts as within
  // itself.
  for (; id >= 0; id = parentOf(id))
    if (id == ancestor) return true;
  return false;
}

bool MemoryForm::enabledWithParents(int id) const {
  for (; id >= 0; id = parentOf(id))
    if (!c(id).enabled) return false;
  return true;
}

bool MemoryForm::shownWithParents(int id) const {
  for (; id >= 0; id = parentOf(id))
    if (!c(id).visible) return false;
  return true;
}

void MemoryForm::setVisible(int id, bool v) {
  bool was = c(id).visible;
  c(id).visible = v;
  // Only a shown-to-hidden change moves the focus, and only when it sits on this control or inside
  // it: it goes to the parent (-1 when there is none), or stays put if the parent's chain is
  // disabled.
  if (was && !v && focus_ >= 0 && within(focus_, id)) {
    int parent = parentOf(id);
    if (parent < 0 || enabledWithParents(parent)) focus_ = parent;
  }
}

void MemoryForm::setEnabled(int id, bool e) {
  c(id).enabled = e;
  // Only the control itself loses the focus here; a focused child of it keeps it.
  if (!e && focus_ == id) focus_ = -1;
}

void MemoryForm::setHint(int id, const Text& hint) {
  if (design_.controls[static_cast<size_t>(id)].kind == Kind::EditBox) c(id).hint = hint;
}

void MemoryForm::setFocus(int id) {
  if (!enabledWithParents(id)) return;
  // While minimised, the request is kept for restore instead of taking effect.
  if (minimised_)
    focusOnActivation_ = id;
  else
    focus_ = id;
}

void MemoryForm::minimise() {
  if (minimised_) return;
  minimised_ = true;
  focusOnActivation_ = focus_;
  focus_ = -1;
}

void MemoryForm::restore() {
  if (!minimised_) return;
  minimised_ = false;
  int target = focusOnActivation_;
  focusOnActivation_ = -1;
  // The parked control gets the focus back only if it is still shown and enabled up its parents;
  // otherwise no control has it.
  if (target >= 0 && shownWithParents(target) && enabledWithParents(target)) focus_ = target;
}

void MemoryForm::pressEnter() {
  if (focus_ < 0) return;
  const ControlDesign& d = design_.controls[static_cast<size_t>(focus_)];
  if (d.kind == Kind::ListView) raise(focus_, Event::ItemActivated);
  if (d.kind == Kind::EditBox && !(d.flags & kMultiLine)) raise(focus_, Event::Enter);
}

bool MemoryForm::takesEvent(int id, Event event) const {
  switch (event) {
    case Event::Click:
    case Event::LeftDown:
    case Event::LeftUp:
      return !minimised_ && shownWithParents(id) && enabledWithParents(id);
    default:
      return Form::takesEvent(id, event);
  }
}

void MemoryForm::setText(int id, const Text& text) {
  c(id).text = text;
  if (design_.controls[static_cast<size_t>(id)].kind == Kind::EditBox) raise(id, Event::TextChanged);
}

void MemoryForm::setListItems(int id, const std::vector<Text>& captions, const Bytes& iconStrip) {
  c(id).items = captions;
  c(id).iconStrip = iconStrip;
}

Text MemoryForm::itemCaption(int id, int index) const { return captionAt(c(id).items, index); }

void MemoryForm::selectItem(int id, int index) {
  // An out-of-range index leaves the old selection in place.
  if (index >= 0 && static_cast<size_t>(index) < c(id).items.size()) c(id).selected = index;
}

void MemoryForm::messageBox(const Text& text, const Text& caption) {
  messages.push_back({text, caption});
}

bool MemoryForm::askYesNo(const Text& text, const Text& caption) {
  questions.push_back({text, caption});
  if (answers.empty()) return false;
  const bool yes = answers.front();
  answers.erase(answers.begin());
  return yes;
}

Text MemoryForm::browseForFolder(const Text& prompt, const Text& startFolder) {
  folderPrompts.push_back(prompt);
  folderStarts.push_back(startFolder);
  if (folderAnswers.empty()) return {};
  Text answer = folderAnswers.front();
  folderAnswers.erase(folderAnswers.begin());
  return answer;
}

}  // namespace pimsor::form
