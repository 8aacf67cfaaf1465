#pragma once
// The champion browser's views: the champion list with its search box, and
// the skin view with its thumbnails, pages and splash preview. They draw
// the model's champion page and turn the player's clicks and typing into
// its commands.
#include "views/program.h"

namespace pimsor {

// Fills the champion list (captions and the icon strip: one PNG, the icons
// side by side, as high as one icon is wide), connects the handlers and
// watches the model.
void bindBrowserHandlers(Program& p, const Bytes& iconStrip);

Text pageIndicator(int page, int pages);  // "第 2/3 页"
// A thumbnail carries "未收录" when its skin cannot be used: anything but
// the default look that a catalogue which has arrived does not name.
bool marksUnlisted(int skinNumber, bool catalogueArrived, bool listed);

// Puts the "使用中" mark on the thumbnail of the champion's skin in use, or
// hides it when the page shows no thumbnail of that skin.
void placeInUseMark(Program& p);
// Puts "未收录" on the page's thumbnails whose skins the catalogue lacks;
// also once the catalogue arrives.
void placeUnlistedMarks(Program& p);

}  // namespace pimsor
