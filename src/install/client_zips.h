#pragma once
// The client's package list, Game\ClientZips.txt: the client's own
// packages, and after them one skin package per champion in use. Lines end
// in CR LF; the last line has no line break.
#include <string_view>
#include <vector>

#include "base/text.h"
#include "program/skin_choice.h"

namespace pimsor {

// Where the list is, and the folder whose packages are the program's: a
// line naming a package there is a skin, every other package line is the
// client's own.
struct ClientZipsFile {
  Text path;        // <client>\Game\ClientZips.txt
  Text skinFolder;  // C:\Skin
};

// A list taken apart.
struct ClientZipsLines {
  // Every line naming a .zip package outside the skin folder, as written
  // and in order; the 33 packages the client ships with when there is none.
  std::vector<Text> own;
  // The skins the skin folder's lines name, one per champion: a later line
  // of a champion wins, in its own place. A line there that names no
  // champion's skin is passed over.
  SkinList skins;
};

// Lines may end in CR LF, LF or CR; blank lines and lines that name no
// .zip package (garbage) are passed over. Case is ignored in both tests.
ClientZipsLines splitClientZips(std::string_view list, std::string_view skinFolder);
// The present list; a missing or unreadable one gives the 33 defaults. A
// skin whose package is no longer in the skin folder is left out: the game
// cannot load it.
ClientZipsLines readClientZips(const ClientZipsFile& list);

// The own lines joined by CR LF, then a line per skin, <skinFolder>\<id>.zip;
// without skins, the client's default form.
Bytes clientZipsBytes(const std::vector<Text>& own, const SkinList& skins,
                      std::string_view skinFolder);
// The 33 packages the client ships with.
const std::vector<Text>& builtInClientPackages();

// Keeps the client's own lines of the present list and lists `skins` after
// them, replacing the file in one step: the game never reads a half-written
// list, and a failed write leaves the old list as it was.
bool writeClientZips(const ClientZipsFile& list, const SkinList& skins);

}  // namespace pimsor
