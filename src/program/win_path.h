#pragma once
// Windows paths as program texts (GBK): taken apart on character
// boundaries, since a GBK trail byte may be 0x5C, the backslash.
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace pimsor::winpath {

// A full path taken apart: "D:\" or "\\server\share" and the names below.
struct FullPath {
  Text root;
  std::vector<Text> names;
  Text text() const;  // backslashes, no trailing one but a drive root's
};

// A drive or network path, trimmed of blanks and quotes, "." and ".."
// resolved (never above the root), either slash taken. None for anything
// else: a relative path from a record would name a folder of the current
// directory.
std::optional<FullPath> parseFull(std::string_view path);

// The folder's name inside `folder`, without doubling a root's backslash.
Text join(const Text& folder, std::string_view name);
// The folder that holds `path`; none at a root or with no separator.
std::optional<Text> parent(const Text& path);
// The last name of the path (trailing separators ignored).
Text lastName(const Text& path);
// A key that compares paths as Windows does: ASCII letters in lower case,
// either slash a backslash, no trailing separator.
Text fold(std::string_view path);

}  // namespace pimsor::winpath
