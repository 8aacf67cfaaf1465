/*
 * Gives the champion list its captions and icons, connects the page buttons, thumbnails and item
 * activation to the model, sets the search box hint, and then lets the search and skin-view
 * watchers follow the model's changes.
 */
#include "browser/browser.h"
#include "program/champions.h"

namespace pimsor {

using namespace design;

void watchSkinView(Program& p);
void watchSearch(Program& p);

void bindBrowserHandlers(Program& p, const Bytes& iconStrip) {
  using form::Event;
  p.form.setListItems(超级列表框_皮肤, championCaptions(), iconStrip);
  // Enter gives no usable item in its notification: the selection is the
  // item activated.
  p.form.on(超级列表框_皮肤, Event::ItemActivated,
            [&p] { p.model.openChampion(p.form.selectedIndex(超级列表框_皮肤)); });
  p.form.on(图形按钮_下一页, Event::Click, [&p] { p.model.nextPage(); });
  p.form.on(图形按钮_上一页, Event::Click, [&p] { p.model.previousPage(); });
  // Thumbnails are numbered from 1 to kThumbnailsPerPage, and each handler captures its own k by
  // value.
  for (int k = 1; k <= kThumbnailsPerPage; ++k)
    p.form.on(thumbnail(k), Event::LeftUp, [&p, k] { p.model.selectThumbnail(k); });
  p.form.setHint(编辑框_搜索英雄, gbk("搜索：名字、称号、拼音"));
  watchSearch(p);
  watchSkinView(p);
}

}  // namespace pimsor
