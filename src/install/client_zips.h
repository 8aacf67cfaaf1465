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
// client's own. The list's folder (the client's Game folder) is where a
// relative line starts from.
struct ClientZipsFile {
  Text path;        // <client>\Game\ClientZips.txt
  Text skinFolder;  // C:\Skin
};

// What one line of the list names.
enum class ListLine {
  other,          // no package: blank, garbage, no ".zip"
  clientPackage,  // a package outside the skin folder, the client's own
  skinPackage,    // a package anywhere inside the skin folder
};

// The one rule for a line. Trailing blanks and control characters are not
// part of the name (Windows drops them when it opens the path). The path is
// compared with the skin folder once normalised: either slash, "." and ".."
// resolved, a relative path taken from the list's folder, blanks around it
// ignored, ASCII letter case ignored (on GBK character boundaries).
ListLine classifyLine(std::string_view line, const ClientZipsFile& list);

// A list taken apart.
struct ClientZipsLines {
  // False for a list that is not ANSI text (UTF-16, NUL bytes): it is never
  // rewritten, since its lines cannot be kept as written.
  bool recognised = true;
  // Every line naming a package outside the skin folder, as written and in
  // order; the 33 packages the client ships with when there is none.
  std::vector<Text> own;
  // The skins the skin folder's lines name ("C:\Skin\Ahri3.zip", also as
  // "c:/skin/ahri3.zip "), one per champion: a later line of a champion
  // wins, in its own place. A line there that names no champion's skin
  // directly in the folder is passed over.
  SkinList skins;
};

// Lines may end in CR LF, LF or CR; blank lines and lines that name no
// .zip package (garbage) are passed over.
ClientZipsLines splitClientZips(std::string_view list, const ClientZipsFile& where);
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

// How a write of the list went.
enum class ListWrite {
  written,
  unrecognised,  // the present list is not ANSI text; left as it is
  notWritable,   // the game holds it, it is read-only, or Game may not be written
};

// Keeps the client's own lines of the present list and lists `skins` after
// them (none: the default form), replacing the file in one step: the game
// never reads a half-written list, and a failed write leaves the old list
// as it was.
ListWrite writeClientZips(const ClientZipsFile& list, const SkinList& skins);

}  // namespace pimsor
