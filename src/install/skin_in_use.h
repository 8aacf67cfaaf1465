#pragma once
// Which skins the program applied last, as C:\Skin\ini.ini records them
// (section "皮肤", key "使用", GBK like the rest of that file): the ids
// joined by commas. They differ from what the client's list names after a
// game update has rewritten the list.
#include "program/program.h"

namespace pimsor {

// A single id, as older versions wrote, reads as a list of one.
SkinList recordedSkins(const Paths& paths);
// Records the skins the list names, or clears the key for none; the rest
// of ini.ini stays as it is. Clearing what is not there writes nothing, so
// a restore never creates the file.
bool recordSkins(const Paths& paths, const SkinList& skins);

}  // namespace pimsor
