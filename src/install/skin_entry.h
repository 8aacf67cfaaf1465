#pragma once
#include <optional>
#include <string_view>

#include "base/text.h"

namespace pimsor {

// Where a skin's package is shared.
struct ShareEntry {
  Text link;
  Text code;  // the share's access code
};

// Cuts a skin's share link and access code out of the catalogue:
// <id><link>访问密码<code><id>. The id is matched whole, ignoring case:
// "Ahri1" never matches the start of "Ahri10". None when the catalogue has
// no link for it.
std::optional<ShareEntry> lookUpSkinEntry(std::string_view catalogue, std::string_view skinId);

}  // namespace pimsor
