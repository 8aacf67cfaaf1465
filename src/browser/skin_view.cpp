#include <string>

#include "browser/browser.h"
#include "program/champions.h"

namespace pimsor {

using namespace design;

namespace {

constexpr int kThumbnails = kThumbnailsPerPage;

// The skin of thumbnail k on the page shown.
int skinOfThumbnail(const ProgramState& s, int k) {
  return firstSkinOfPage(s.thumbnailPage) + k - 1;
}

// The name in the detail label is the opened champion's, as the list
// writes it.
Text detailName(const ProgramState& s) {
  int index = championIndex(s.currentChampion);
  return index < 0 ? Text() : gbk(championTable()[static_cast<size_t>(index)].caption);
}

// The count is the probe's: a page change probes again.
void showDetail(Program& p) {
  p.c(透明标签_英雄详情)
      .setText(gbk("英雄名称：") + detailName(p.state) + gbk("\r\n英雄拥有皮肤：") +
               std::to_string(p.state.splashCount));
}

// The page buttons, and the page they are on, show only where there is
// more than one page.
void showPaging(Program& p) {
  const int pages = pageCount(p.state.splashCount);
  p.form.setVisible(图形按钮_上一页, pages > 1);
  p.form.setVisible(图形按钮_下一页, pages > 1);
  p.form.setVisible(透明标签_页码, pages > 1);
  p.c(透明标签_页码).setText(pages > 1 ? pageIndicator(p.state.thumbnailPage, pages) : Text());
}

// The skin view takes the list's place.
void showSkinView(Program& p) {
  p.c(图片框_选择皮肤).show();
  p.c(超级列表框_皮肤).hide();
  p.c(超级按钮_返回).show();
  p.c(编辑框_搜索英雄).hide();
  p.c(标签_无用1).setText(" Select Skin");
}

void showThumbnails(Program& p) {
  const ProgramState& s = p.state;
  for (int k = 1; k <= kThumbnails; ++k)
    p.c(thumbnail(k))
        .setPicture(k <= s.thumbnailsFilled() ? s.thumbnails[static_cast<size_t>(k - 1)] : Bytes());
  showDetail(p);
  showPaging(p);
  placeInUseMark(p);
  placeUnlistedMarks(p);
}

void showSelectedSkin(Program& p) {
  const int k = p.state.selectedThumbnail;
  if (k >= 1) p.c(标签_当前选择).setLeft(p.c(thumbnail(k)).left());
  p.c(图片框_浏览大皮肤).setPicture(p.state.preview);
}

}  // namespace

void watchSkinView(Program& p) {
  p.watch([&p](Change what) {
    switch (what) {
      case Change::championOpened:
        showSkinView(p);
        return;
      case Change::thumbnails:
        showThumbnails(p);
        return;
      case Change::selectedSkin:
        showSelectedSkin(p);
        return;
      case Change::catalogue:
        placeUnlistedMarks(p);
        return;
      default:
        return;
    }
  });
}

Text pageIndicator(int page, int pages) {
  return gbk("第 ") + std::to_string(page) + "/" + std::to_string(pages) + gbk(" 页");
}

bool marksUnlisted(int skinNumber, bool catalogueArrived, bool listed) {
  // Without a catalogue nothing is known either way: marking every skin
  // would blame the skins for a network fault.
  return skinNumber != 0 && catalogueArrived && !listed;
}

void placeInUseMark(Program& p) {
  const SkinChoice* inUse = skinOf(p.state.skinsInUse, p.state.currentChampion);
  int k = 0;
  if (inUse) k = inUse->number - firstSkinOfPage(p.state.thumbnailPage) + 1;
  bool shown = k >= 1 && k <= p.state.thumbnailsFilled();
  if (shown) p.c(标签_使用中).setLeft(p.c(thumbnail(k)).left());
  p.form.setVisible(标签_使用中, shown);
}

void placeUnlistedMarks(Program& p) {
  const bool arrived = !p.state.skinCatalogue.empty();
  for (int k = 1; k <= kThumbnails; ++k) {
    const SkinChoice skin{p.state.currentChampion, skinOfThumbnail(p.state, k)};
    const bool shown = k <= p.state.thumbnailsFilled() &&
                       marksUnlisted(skin.number, arrived,
                                     lookUpSkinEntry(p.state.skinCatalogue, skin).has_value());
    p.form.setVisible(unlistedMark(k), shown);
  }
}

}  // namespace pimsor
