#pragma once
// Which skin the client uses, and which one the program applied last. The
// two differ after a game update has rewritten the client's list: the
// record in C:\Skin\ini.ini (section "皮肤", key "使用", GBK like the rest
// of that file) then tells which skin the player had.
#include "program/program.h"

namespace pimsor {

// The id of a package in the skin folder, "Ahri3" for C:\Skin\Ahri3.zip:
// its file name without the ".zip"; empty for an empty path.
Text packageId(std::string_view packagePath);

// The id of the skin package the client's list names, "Ahri3"; empty when
// it names none or cannot be read.
Text listedSkinId(const Program& p);

// "Ahri3"; empty when nothing is recorded.
Text recordedSkinId(const Paths& paths);
// Records the applied package's id, or clears the key for an empty one;
// the rest of ini.ini stays as it is. Clearing what is not there writes
// nothing, so a restore never creates the file.
bool recordSkinId(const Paths& paths, const Text& skinId);

}  // namespace pimsor
