#include "program/skin_choice.h"

#include <algorithm>

namespace pimsor {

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
    if (auto skin = parseSkinId(trim(ids.substr(0, comma), kLineBlanks)))
      skins = withSkin(withoutChampion(std::move(skins), skin->champion), *skin);
    ids.remove_prefix(comma == std::string_view::npos ? ids.size() : comma + 1);
  }
  return skins;
}

}  // namespace pimsor
