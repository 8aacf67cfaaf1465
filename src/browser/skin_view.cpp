#include <algorithm>
#include <string>

#include "base/files.h"
#include "browser/browser.h"
#include "program/champions.h"

namespace pimsor {

using namespace design;

namespace {

constexpr int kThumbnails = kThumbnailsPerPage;

// Whether the box now holds a picture.
bool loadPicture(form::ControlRef box, const Text& path) {
  Bytes picture = files::readAll(path);
  box.setPicture(picture);
  return !picture.empty();
}

void emptyThumbnails(Program& p) {
  for (int k = 1; k <= kThumbnails; ++k) {
    p.c(thumbnail(k)).setPicture({});
    p.c(unlistedMark(k)).hide();
  }
  p.state.thumbnailsFilled = 0;
  p.c(标签_使用中).hide();
}

// The skin of thumbnail k on the page shown.
int skinOfThumbnail(const ProgramState& s, int k) {
  return firstSkinOfPage(s.thumbnailPage) + k - 1;
}

// The preview, the marker and the selected skin always agree: what the
// screen shows is what 使用皮肤 installs.
void selectThumbnail(Program& p, int k) {
  const int n = skinOfThumbnail(p.state, k);
  p.c(标签_当前选择).setLeft(p.c(thumbnail(k)).left());
  p.state.previewShown = loadPicture(p.c(图片框_浏览大皮肤), splashPath(p.state, n));
  p.state.selectedSkin = {p.state.currentChampion, n};
}

// The name in the detail label is the activated champion's, as the list
// writes it. The list's selection cannot tell it: filling the thumbnails
// clears the search box, and that search selects the first item, so after
// going to page 2 and back the selection would name another champion.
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

void placeMarks(Program& p) {
  placeInUseMark(p);
  placeUnlistedMarks(p);
}

// Page n: its portraits from skin 7(n - 1) on, still counting to the last,
// and its first skin selected.
void showPage(Program& p, int page) {
  emptyThumbnails(p);
  p.state.thumbnailPage = page;
  p.state.splashCount = firstSkinOfPage(page);
  probePortraits(p);
  showDetail(p);
  showPaging(p);
  selectThumbnail(p, 1);
  placeMarks(p);
}

}  // namespace

int pageCount(int skins) {
  return std::max(1, (skins + kThumbnailsPerPage - 1) / kThumbnailsPerPage);
}

int firstSkinOfPage(int page) {
  return kThumbnailsPerPage * (page - 1);
}

Text pageIndicator(int page, int pages) {
  return gbk("第 ") + std::to_string(page) + "/" + std::to_string(pages) + gbk(" 页");
}

bool marksUnlisted(int skinNumber, bool catalogueArrived, bool listed) {
  // Without a catalogue nothing is known either way: marking every skin
  // would blame the skins for a network fault.
  return skinNumber != 0 && catalogueArrived && !listed;
}

Text portraitPath(const ProgramState& s, int n) {
  return s.championImageDir + "\\" + s.currentChampion + "_" + std::to_string(n) + ".jpg";
}

Text splashPath(const ProgramState& s, int n) {
  return s.championImageDir + "\\" + s.currentChampion + "_Splash_" + std::to_string(n) + ".jpg";
}

void onChampionActivated(Program& p) {
  p.c(图片框_选择皮肤).show();
  p.c(超级列表框_皮肤).hide();
  p.c(超级按钮_返回).show();
  p.c(编辑框_搜索英雄).hide();
  p.c(标签_无用1).setText(" Select Skin");

  p.state.championImageDir = p.state.pictureFolder + "\\Air\\assets\\images\\champions";
  emptyThumbnails(p);
  p.c(图片框_浏览大皮肤).setPicture({});
  p.state.previewShown = false;
  p.state.selectedSkin = {};

  // Enter gives no usable item in its notification: the selection decides.
  int index = p.form.selectedIndex(超级列表框_皮肤);
  if (index < 0 || index >= kChampionCount) return;
  p.state.currentChampion = championTable()[static_cast<size_t>(index)].identifier;
  p.state.splashCount = 0;
  p.state.thumbnailPage = 1;
  fillThumbnails(p);
}

void probePortraits(Program& p) {
  ProgramState& s = p.state;
  for (;; ++s.splashCount) {
    Text portrait = portraitPath(s, s.splashCount);
    if (!files::exists(portrait)) return;
    if (s.thumbnailsFilled == kThumbnails) continue;
    // A portrait that cannot be read leaves its box empty: the next one
    // takes it.
    if (loadPicture(p.c(thumbnail(s.thumbnailsFilled + 1)), portrait)) ++s.thumbnailsFilled;
  }
}

void fillThumbnails(Program& p) {
  probePortraits(p);
  showDetail(p);
  showPaging(p);
  // Raises the search with the empty text, which selects the first item.
  p.c(编辑框_搜索英雄).setText({});
  selectThumbnail(p, 1);  // skin 0
  placeMarks(p);
}

void onThumbnailReleased(Program& p, int k) {
  // An empty slot is a stray click: disabling it would lock that slot for
  // every champion until the program restarts, and the thumbnails are the
  // only way to choose a skin.
  if (k > p.state.thumbnailsFilled) return;
  selectThumbnail(p, k);
}

void onNextPageClicked(Program& p) {
  if (p.state.thumbnailPage >= pageCount(p.state.splashCount)) return;
  showPage(p, p.state.thumbnailPage + 1);
}

void placeInUseMark(Program& p) {
  const SkinChoice* inUse = skinOf(p.state.skinsInUse, p.state.currentChampion);
  int k = 0;
  if (inUse) k = inUse->number - firstSkinOfPage(p.state.thumbnailPage) + 1;
  bool shown = k >= 1 && k <= p.state.thumbnailsFilled;
  if (shown) p.c(标签_使用中).setLeft(p.c(thumbnail(k)).left());
  p.form.setVisible(标签_使用中, shown);
}

void onPreviousPageClicked(Program& p) {
  if (p.state.thumbnailPage <= 1) return;
  showPage(p, p.state.thumbnailPage - 1);
}

void placeUnlistedMarks(Program& p) {
  const bool arrived = !p.state.skinCatalogue.empty();
  for (int k = 1; k <= kThumbnails; ++k) {
    const SkinChoice skin{p.state.currentChampion, skinOfThumbnail(p.state, k)};
    const bool shown = k <= p.state.thumbnailsFilled &&
                       marksUnlisted(skin.number, arrived,
                                     lookUpSkinEntry(p.state.skinCatalogue, skin).has_value());
    p.form.setVisible(unlistedMark(k), shown);
  }
}

}  // namespace pimsor
