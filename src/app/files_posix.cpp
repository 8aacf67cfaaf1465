#include <algorithm>

#include "app/codepage.h"
#include "app/files.h"

namespace pimsor::files {

// Converted to UTF-8 first: a GBK trail byte may be 0x5C and must not be
// taken for a separator.
std::filesystem::path toNative(const Text& path) {
  std::string p = codepage::gbkToUtf8(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return std::filesystem::path(p);
}

}  // namespace pimsor::files
