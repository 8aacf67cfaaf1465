#include "browser/browser.h"

namespace pimsor {

using namespace design;

void onSearchTextChanged(Program& p) {
  int found = p.form.findItemByPrefix(超级列表框_皮肤, p.c(编辑框_搜索英雄).text());
  if (found < 0) return;
  // Filling the thumbnails clears the box while the list is hidden: a
  // hidden list that held the focus would take Enter in the skin view and
  // open another champion.
  if (p.state.page == Page::championList) p.c(超级列表框_皮肤).focus();
  p.form.selectItem(超级列表框_皮肤, found);
  p.form.makeItemVisible(超级列表框_皮肤, found);
}

}  // namespace pimsor
