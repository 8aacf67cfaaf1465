#include <memory>

#include "browser/browser.h"

namespace pimsor {

using namespace design;

// The box says what the player typed, or what the model set it to (empty,
// when a champion opens). Setting its text raises TextChanged as typing
// does: the view knows its own writes and does not pass them back.
void watchSearch(Program& p) {
  struct Box {
    Text shown;
    bool drawing = false;
  };
  auto box = std::make_shared<Box>();
  p.form.on(编辑框_搜索英雄, form::Event::TextChanged, [&p, box] {
    if (box->drawing) return;
    box->shown = p.form.text(编辑框_搜索英雄);
    p.model.search(box->shown);
  });
  p.form.on(编辑框_搜索英雄, form::Event::Enter, [&p] { p.model.enterSearch(); });
  p.watch([&p, box](Change what) {
    if (what != Change::search) return;
    const ProgramState& s = p.state;
    if (s.searchText != box->shown) {
      box->shown = s.searchText;
      box->drawing = true;
      p.c(编辑框_搜索英雄).setText(s.searchText);
      box->drawing = false;
    }
    // The focus stays in the box, so the player can go on typing or take a
    // character back; Enter then opens what the list shows selected.
    p.form.setVisible(标签_未找到, s.searchFound < 0);
    if (s.searchFound < 0) return;
    p.form.selectItem(超级列表框_皮肤, s.searchFound);
    p.form.makeItemVisible(超级列表框_皮肤, s.searchFound);
  });
}

}  // namespace pimsor
