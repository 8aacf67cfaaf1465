#pragma once
// The champion browser: the champion list, the skin view with its
// thumbnails and splash preview, and the search box.
#include "views/program.h"

namespace pimsor {

// Fills the champion list (captions and the icon strip: one PNG, the icons
// side by side, as high as one icon is wide) and connects the handlers.
void bindBrowserHandlers(Program& p, const Bytes& iconStrip);

// Thumbnail pages: seven skins each.
constexpr int kThumbnailsPerPage = 7;
int pageCount(int skins);  // at least 1
int firstSkinOfPage(int page);
Text pageIndicator(int page, int pages);  // "第 2/3 页"
// A thumbnail carries "未收录" when its skin cannot be used: anything but
// the default look that a catalogue which has arrived does not name.
bool marksUnlisted(int skinNumber, bool catalogueArrived, bool listed);

void onChampionActivated(Program& p);
void fillThumbnails(Program& p);
// Loads the portraits from `splashCount` on, up to the first missing one.
void probePortraits(Program& p);
void onThumbnailReleased(Program& p, int k);  // k = 1 to 7
void onNextPageClicked(Program& p);
void onPreviousPageClicked(Program& p);
void onSearchTextChanged(Program& p);
void onSearchEnter(Program& p);  // Enter in the search box
// Puts the "使用中" mark on the thumbnail of the champion's skin in use, or
// hides it when the page shows no thumbnail of that skin.
void placeInUseMark(Program& p);
// Puts "未收录" on the page's thumbnails whose skins the catalogue lacks;
// also once the catalogue arrives.
void placeUnlistedMarks(Program& p);

// Picture files of the current champion in `championImageDir`.
Text portraitPath(const ProgramState& s, int n);
Text splashPath(const ProgramState& s, int n);

}  // namespace pimsor
