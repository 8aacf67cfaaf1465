#include "browser/browser.h"
#include "program/champions.h"

namespace pimsor {

using namespace design;

void bindBrowserHandlers(Program& p, const Bytes& iconStrip) {
  using form::Event;
  p.form.setListItems(超级列表框_皮肤, championCaptions(), iconStrip);
  p.bind(超级列表框_皮肤, Event::ItemActivated, onChampionActivated);
  p.bind(图形按钮_下一页, Event::Click, onNextPageClicked);
  p.bind(图形按钮_上一页, Event::Click, onPreviousPageClicked);
  p.bind(编辑框_搜索英雄, Event::TextChanged, onSearchTextChanged);
  p.bind(编辑框_搜索英雄, Event::Enter, onSearchEnter);
  p.form.setHint(编辑框_搜索英雄, gbk("搜索：名字、称号、拼音"));
  for (int k = 1; k <= 7; ++k) p.form.on(thumbnail(k), Event::LeftUp, [&p, k] { onThumbnailReleased(p, k); });
}

}  // namespace pimsor
