#pragma once
// A client's list as the program writes it from scratch: `own` joined by
// CR LF, then a line per skin, no break at the end.
#include "install/client_zips.h"

namespace pimsor::test {

inline Bytes listBytes(const std::vector<Text>& own, const SkinList& skins,
                       std::string_view skinFolder) {
  ClientZipsLines lines;
  for (const Text& line : own) lines.kept.push_back({line, "\r\n"});
  return clientZipsBytes(lines, skins, skinFolder);
}

}  // namespace pimsor::test
