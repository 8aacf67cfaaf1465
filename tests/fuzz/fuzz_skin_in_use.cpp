// The skin in use read from a client's list: the list taken apart, the
// id of the skin folder's package it names, and the champion and number
// that id gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "browser/champions.h"
#include "install/client_zips.h"
#include "install/skin_in_use.h"

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// A skin read from an id is a champion of the table with a skin from 1,
// and names that id again.
void check(std::string_view id) {
  auto skin = pimsor::skinOfPackageId(id);
  if (!skin) return;
  if (skin->number < 1 || pimsor::championIndex(skin->champion) < 0) std::abort();
  if (!sameIgnoringCase(skin->id(), id)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view list(reinterpret_cast<const char*>(data), size);
  check(list);
  check(pimsor::packageId(
      pimsor::splitClientZips(list, {"C:\\LOL\\Game\\ClientZips.txt", "C:\\Skin"}).skinPackage));
  return 0;
}
