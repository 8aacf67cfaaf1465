#pragma once
// Windows paths as program texts (GBK): taken apart on character
// boundaries, since a GBK trail byte may be 0x5C, the backslash, and
// resolved the way Windows resolves them.
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace pimsor::winpath {

// The texts between the separators of `path` that are characters of their
// own; as many as there are separators, plus one.
std::vector<std::string_view> split(std::string_view path, std::string_view separators = "\\/");

// A path resolved: its root and the names below it. The names point into
// the texts it was made from.
struct NormalPath {
  // "c:" (the letter in lower case); two backslashes for a network path,
  // whose server and share are its first names; "\\?" or "\\." for a
  // device or volume; empty for a path without a drive.
  Text root;
  std::vector<std::string_view> names;
};

// `path` as Windows resolves it when it opens it, a relative one from
// `base`: either slash, "\\.\" taken off, trailing dots and blanks of each
// name dropped, "." and ".." resolved, "D:name" relative only on `base`'s
// drive. Under "\\?\" only the prefix comes off, and nothing in it is
// resolved: the path goes to the file system as it is.
NormalPath normalise(std::string_view path, const NormalPath& base);

// A full path as a record holds it: "D:\" or "\\server\share" and the
// names below it, spelt as written.
struct FullPath {
  Text root;
  std::vector<Text> names;
  Text text() const;  // backslashes, no trailing one but a drive root's
};

// A drive or network path, trimmed of blanks and quotes, "." and ".."
// resolved (never above the root), either slash taken; its names keep
// their trailing dots. None for anything else: a relative path from a
// record would name a folder of the current directory, and "\\?\" or
// "\\.\" a device.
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
