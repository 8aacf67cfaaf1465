// The champion page's commands: search, open, thumbnails and pages.
#include <algorithm>
#include <string>

#include "base/files.h"
#include "model/model.h"
#include "program/champions.h"

namespace pimsor {

namespace {

constexpr int kThumbnails = kThumbnailsPerPage;

Text portraitPath(const ProgramState& s, int n) {
  return s.championImageDir + "\\" + s.currentChampion + "_" + std::to_string(n) + ".jpg";
}

}  // namespace

int pageCount(int skins) {
  return std::max(1, (skins + kThumbnailsPerPage - 1) / kThumbnailsPerPage);
}

int firstSkinOfPage(int page) {
  return kThumbnailsPerPage * (page - 1);
}

Text splashPath(const ProgramState& s, int n) {
  return s.championImageDir + "\\" + s.currentChampion + "_Splash_" + std::to_string(n) + ".jpg";
}

void Model::chooseClientFolder(const Text& folder) {
  state.clientDirectory = folder;
  state.pictureFolder = folder;
  state.clientZipsPath = folder + "\\Game\\ClientZips.txt";
  changed(Change::clientFolder);
  readSkinsInUse();
}

void Model::typePictureFolder(const Text& text) {
  state.pictureFolder = text;
}

void Model::setCatalogue(SkinCatalogue catalogue) {
  state.skinCatalogue = std::move(catalogue);
  changed(Change::catalogue);
}

void Model::search(const Text& text) {
  state.searchText = text;
  state.searchFound = findChampion(text);
  changed(Change::search);
}

void Model::enterSearch() {
  // An empty box has found nobody in particular.
  if (trim(state.searchText).empty() || state.searchFound < 0) return;
  openChampion(state.searchFound);
}

void Model::openChampion(int index) {
  state.championImageDir = state.pictureFolder + "\\Air\\assets\\images\\champions";
  state.thumbnails.clear();
  state.selectedThumbnail = 0;
  state.preview.clear();
  state.selectedSkin = {};
  changed(Change::championOpened);
  if (index < 0 || index >= kChampionCount) {
    changed(Change::thumbnails);
    changed(Change::selectedSkin);
    return;
  }
  state.currentChampion = championTable()[static_cast<size_t>(index)].identifier;
  state.thumbnailPage = 1;
  state.splashCount = 0;
  probePortraits();
  changed(Change::thumbnails);
  // The list behind the skin view starts over: an empty search, which
  // finds the first champion.
  search({});
  select(1);  // skin 0
}

void Model::probePortraits() {
  ProgramState& s = state;
  for (;; ++s.splashCount) {
    const Text portrait = portraitPath(s, s.splashCount);
    if (!files::exists(portrait)) return;
    if (s.thumbnailsFilled() == kThumbnails) continue;
    // A portrait that cannot be read leaves its box empty: the next one
    // takes it.
    Bytes picture = files::readAll(portrait);
    if (picture.empty()) continue;
    s.thumbnails.push_back(std::move(picture));
  }
}

// The preview, the marker and the selected skin always agree: what the
// screen shows is what 使用皮肤 installs.
void Model::select(int k) {
  const int n = firstSkinOfPage(state.thumbnailPage) + k - 1;
  state.selectedThumbnail = k;
  state.preview = files::readAll(splashPath(state, n));
  state.selectedSkin = {state.currentChampion, n};
  changed(Change::selectedSkin);
}

void Model::selectThumbnail(int k) {
  // An empty slot is a stray click: disabling it would lock that slot for
  // every champion until the program restarts, and the thumbnails are the
  // only way to choose a skin.
  if (k < 1 || k > state.thumbnailsFilled()) return;
  select(k);
}

// Page n: its portraits from skin 7(n - 1) on, still counting to the last,
// and its first skin selected.
void Model::showPage(int page) {
  state.thumbnails.clear();
  state.thumbnailPage = page;
  state.splashCount = firstSkinOfPage(page);
  probePortraits();
  changed(Change::thumbnails);
  select(1);
}

void Model::nextPage() {
  if (state.thumbnailPage >= pageCount(state.splashCount)) return;
  showPage(state.thumbnailPage + 1);
}

void Model::previousPage() {
  if (state.thumbnailPage <= 1) return;
  showPage(state.thumbnailPage - 1);
}

}  // namespace pimsor
