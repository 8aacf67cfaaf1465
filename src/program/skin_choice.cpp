/*
 * Makes and reads skin ids and package names, and keeps skin lists with one skin per champion.
 * parseSkinId splits an id at its trailing digits and matches the name against the champion table
 * without regard to case; the other readers go through it. The list helpers take a list by value
 * and return the changed copy.
 */
#include "program/skin_choice.h"

#include <algorithm>
#include <charconv>

#include "program/champions.h"

namespace pimsor {

std::optional<SkinChoice> parseSkinId(std::string_view id) {
  // For "Ahri12", the last non-digit is at index 3, so the name is "Ahri" and the number is "12".
  // With no non-digit, npos plus one wraps to 0.
  size_t digits = id.find_last_not_of("0123456789") + 1;  // 0 when all are digits
  std::string_view name = id.substr(0, digits), number = id.substr(digits);
  if (name.empty() || number.empty() || number[0] == '0') return std::nullopt;
  SkinChoice skin;
  // A number too large for an int makes from_chars report an error, which gives none.
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), skin.number);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  for (const Champion& c : championTable()) {
    if (sameAnyCase(name, c.identifier)) {
      // The table's spelling replaces the given one, so an id in any letter case yields the
      // table's identifier.
      skin.champion = c.identifier;
      return skin;
    }
  }
  return std::nullopt;
}

Text packageName(const SkinChoice& skin) {
  return skin.id() + ".zip";
}

Text packagePath(std::string_view skinFolder, const SkinChoice& skin) {
  return Text(skinFolder) + "\\" + packageName(skin);
}

std::optional<SkinChoice> skinOfPackage(std::string_view fileName) {
  constexpr std::string_view kZip = ".zip";
  // At least one character must come before the extension, and the extension is compared without
  // regard to case.
  if (fileName.size() <= kZip.size() || !sameAnyCase(fileName.substr(fileName.size() - 4), kZip))
    return std::nullopt;
  return parseSkinId(fileName.substr(0, fileName.size() - kZip.size()));
}

const SkinChoice* skinOf(const SkinList& skins, std::string_view champion) {
  auto found = std::ranges::find(skins, champion, &SkinChoice::champion);
  return found == skins.end() ? nullptr : &*found;
}

SkinList withSkin(SkinList skins, const SkinChoice& skin) {
  auto found = std::ranges::find(skins, skin.champion, &SkinChoice::champion);
  if (found == skins.end())
    skins.push_back(skin);
  else
    *found = skin;
  return skins;
}

SkinList withoutChampion(SkinList skins, std::string_view champion) {
  std::erase_if(skins, [&](const SkinChoice& s) { return s.champion == champion; });
  return skins;
}

Text joinSkinIds(const SkinList& skins) {
  Text out;
  for (const SkinChoice& s : skins) (out += out.empty() ? "" : ",") += s.id();
  return out;
}

SkinList parseSkinIds(std::string_view ids) {
  SkinList skins;
  while (!ids.empty()) {
    size_t comma = ids.find(',');
    // Removing the champion before adding the skin moves a repeated champion to the end:
    // "Ahri1,Garen2,Ahri3" gives Garen2,Ahri3.
    if (auto skin = parseSkinId(trim(ids.substr(0, comma), kLineBlanks)))
      skins = withSkin(withoutChampion(std::move(skins), skin->champion), *skin);
    ids.remove_prefix(comma == std::string_view::npos ? ids.size() : comma + 1);
  }
  return skins;
}

}  // namespace pimsor
