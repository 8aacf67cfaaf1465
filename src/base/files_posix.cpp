#include <unistd.h>

#include <algorithm>

#include "base/codepage.h"
#include "base/files.h"

namespace pimsor::files {

// Converted to UTF-8 first: a GBK trail byte may be 0x5C and must not be
// taken for a separator.
std::filesystem::path toNative(const Text& path) {
  std::string p = codepage::gbkToUtf8(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return std::filesystem::path(p);
}

bool isLink(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec));
}

bool removeLink(const std::filesystem::path& p) { return ::unlink(p.c_str()) == 0; }

}  // namespace pimsor::files
