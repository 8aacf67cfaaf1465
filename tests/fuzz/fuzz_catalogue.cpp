// The skin catalogue read into its entries: an entry's skin is a skin of
// the champion table with a package, and a lookup of the first entry's
// skin finds that entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "program/champions.h"
#include "program/skin_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const pimsor::SkinCatalogue catalogue = pimsor::SkinCatalogue::parse(text);
  for (const pimsor::CatalogueEntry& e : catalogue.entries())
    if (e.skin && (e.skin->number < 1 || pimsor::championIndex(e.skin->champion) < 0)) std::abort();
  if (catalogue.empty()) return 0;
  // The first entry is what a lookup of its skin finds.
  const pimsor::CatalogueEntry& first = catalogue.entries().front();
  if (!first.skin || first.share.link.empty()) return 0;
  auto found = pimsor::lookUpSkinEntry(catalogue, *first.skin);
  if (!found || found->link != first.share.link || found->code != first.share.code) std::abort();
  return 0;
}
