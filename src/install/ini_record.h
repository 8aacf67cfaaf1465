#pragma once
// The record of C:\Skin\ini.ini: which skins the program applied last
// (section "皮肤", key "使用", GBK like the rest of that file), the ids
// joined by commas. They differ from what the client's list names after a
// game update has rewritten the list.
#include "program/state.h"

namespace pimsor {

// A single id, as older versions wrote, reads as a list of one.
SkinList readIniRecord(const Paths& paths);
// Records the skins the list names, or clears the key for none; the rest
// of ini.ini stays as it is. Clearing what is not there writes nothing, so
// a restore never creates the file.
bool writeIniRecord(const Paths& paths, const SkinList& skins);

}  // namespace pimsor
