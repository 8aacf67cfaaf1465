#pragma once
// A skin of a champion, and the one place where its id, "Ahri3", is made
// and read: the id names the catalogue's entries and the package, and is
// what ini.ini records.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace pimsor {

struct SkinChoice {
  Text champion;   // the champion table's identifier; empty before one is opened
  int number = 0;  // 0 is the champion's default look
  Text id() const { return champion + std::to_string(number); }
  bool operator==(const SkinChoice&) const = default;
};

// The skin an id names: a champion's identifier in any letter case (file
// names on Windows ignore it) followed by a skin number from 1, without
// leading zeros. None for anything else: skin 0 has no package.
std::optional<SkinChoice> parseSkinId(std::string_view id);

// The skin's package: its file name, "Ahri3.zip", and its path in the skin
// folder, <skinFolder>\Ahri3.zip.
Text packageName(const SkinChoice& skin);
Text packagePath(std::string_view skinFolder, const SkinChoice& skin);
// The skin a package's file name names ("ahri3.ZIP" too); none for any
// other file.
std::optional<SkinChoice> skinOfPackage(std::string_view fileName);

// The skins in use, one per champion, in the order they were first used.
using SkinList = std::vector<SkinChoice>;

// The champion's skin in `skins`, if any.
const SkinChoice* skinOf(const SkinList& skins, std::string_view champion);
// `skin` in place of its champion's skin, or added at the end.
SkinList withSkin(SkinList skins, const SkinChoice& skin);
SkinList withoutChampion(SkinList skins, std::string_view champion);

// "Ahri3,Garen2"; one id alone has no comma.
Text joinSkinIds(const SkinList& skins);
// Ids joined by commas, blanks around them ignored; an id that names no
// skin is passed over, and a later skin of a champion replaces its earlier.
SkinList parseSkinIds(std::string_view ids);

}  // namespace pimsor
