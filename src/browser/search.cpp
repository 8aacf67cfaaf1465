#include "browser/browser.h"
#include "program/champions.h"

namespace pimsor {

using namespace design;

// The focus stays in the box, so the player can go on typing or take a
// character back; Enter then opens what the list shows selected.
void onSearchTextChanged(Program& p) {
  const int found = findChampion(p.c(编辑框_搜索英雄).text());
  p.form.setVisible(标签_未找到, found < 0);
  if (found < 0) return;
  p.form.selectItem(超级列表框_皮肤, found);
  p.form.makeItemVisible(超级列表框_皮肤, found);
}

void onSearchEnter(Program& p) {
  const Text search = p.c(编辑框_搜索英雄).text();
  // An empty box has found nobody in particular.
  if (trim(search).empty() || findChampion(search) < 0) return;
  onChampionActivated(p);
}

}  // namespace pimsor
