#include "form/memory_form.h"

namespace pimsor::form {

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

void MemoryForm::setText(int id, const Text& text) {
  c(id).text = text;
  if (design_.controls[static_cast<size_t>(id)].kind == Kind::EditBox) raise(id, Event::TextChanged);
}

void MemoryForm::setListItems(int id, const std::vector<Text>& captions, const Bytes& iconStrip) {
  c(id).items = captions;
  c(id).iconStrip = iconStrip;
}

Text MemoryForm::itemCaption(int id, int index) const { return captionAt(c(id).items, index); }

int MemoryForm::findItemByPrefix(int id, const Text& prefix) const {
  return findByPrefix(c(id).items, prefix);
}

void MemoryForm::selectItem(int id, int index) {
  if (index >= 0 && static_cast<size_t>(index) < c(id).items.size()) c(id).selected = index;
}

void MemoryForm::messageBox(const Text& text, const Text& caption) {
  messages.push_back({text, caption});
}

Text MemoryForm::browseForFolder(const Text& prompt) {
  folderPrompts.push_back(prompt);
  if (folderAnswers.empty()) return {};
  Text answer = folderAnswers.front();
  folderAnswers.erase(folderAnswers.begin());
  return answer;
}

}  // namespace pimsor::form
