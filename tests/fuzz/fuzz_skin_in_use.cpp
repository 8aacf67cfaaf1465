// The skins in use read from a client's list: the list taken apart, and
// the champion and number each of the program's lines gives; that a skin
// line added and taken off again gives back the list's very bytes; and the
// ids ini.ini records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "install/client_zips.h"
#include "program/champions.h"

namespace {

// A skin read from an id is a champion of the table with a skin from 1,
// and names that id again.
void check(std::string_view id) {
  auto skin = pimsor::parseSkinId(id);
  if (!skin) return;
  if (skin->number < 1 || pimsor::championIndex(skin->champion) < 0) std::abort();
  if (!pimsor::sameAnyCase(skin->id(), id)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view list(reinterpret_cast<const char*>(data), size);
  check(list);
  const pimsor::ClientZipsFile where{"C:\\LOL\\Game\\ClientZips.txt", "C:\\Skin"};
  const std::vector<pimsor::Text> owned{"Ahri3.zip", "Garen2.zip", "Annie10.zip"};
  const pimsor::ClientZipsLines lines = pimsor::splitClientZips(list, where, owned);
  for (const pimsor::SkinChoice& skin : lines.skins) check(skin.id());
  if (pimsor::isAnsiText(list)) {
    const pimsor::Bytes plain = pimsor::clientZipsBytes(lines, {}, where.skinFolder);
    const pimsor::SkinList ahri3{{"Ahri", 3}};
    const pimsor::ClientZipsLines applied = pimsor::splitClientZips(
        pimsor::clientZipsBytes(lines, ahri3, where.skinFolder), where, owned);
    if (applied.skins != ahri3) std::abort();
    if (pimsor::clientZipsBytes(applied, {}, where.skinFolder) != plain) std::abort();
  }
  // One skin per champion, whatever the ids repeat.
  auto skins = pimsor::parseSkinIds(list);
  for (size_t i = 0; i < skins.size(); ++i)
    for (size_t j = i + 1; j < skins.size(); ++j)
      if (skins[i].champion == skins[j].champion) std::abort();
  return 0;
}
