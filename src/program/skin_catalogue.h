#pragma once
// The skin catalogue: for every skin package, the cloud-drive share that
// holds it. Entries read <id><link>访问密码<code><id>; what stands between
// entries is never looked at.
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "program/skin_choice.h"

namespace pimsor {

// Where a skin's package is shared.
struct ShareEntry {
  Text link;
  Text code;  // the share's access code
};

struct CatalogueEntry {
  // The skin its id names, in any letter case; none for an id that names
  // no skin with a package (a champion the table lacks, "Ahri0", "Ahri03"),
  // which no lookup finds.
  std::optional<SkinChoice> skin;
  ShareEntry share;
};

// Read once, when it arrives, into its entries in catalogue order.
class SkinCatalogue {
 public:
  SkinCatalogue() = default;
  // An entry opens with an id (letters, then digits) that closes it again
  // after the code: the first such id before an access-code marker opens
  // it. An entry whose closing id is missing keeps an empty code.
  static SkinCatalogue parse(std::string_view text);
  const std::vector<CatalogueEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<CatalogueEntry> entries_;
};

// The first entry of the skin: "Ahri1" never finds "Ahri10". None when the
// catalogue has no link for it.
std::optional<ShareEntry> lookUpSkinEntry(const SkinCatalogue& catalogue, const SkinChoice& skin);

}  // namespace pimsor
