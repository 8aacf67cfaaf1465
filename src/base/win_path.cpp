#include "base/win_path.h"

#include <algorithm>

namespace pimsor::winpath {

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Characters no Windows file name holds; a record carrying one names no
// folder, and a wildcard would make a lookup match another.
bool isForbidden(char c) {
  return static_cast<unsigned char>(c) < 0x20 ||
         std::string_view("*?<>|\":").find(c) != std::string_view::npos;
}

// Calls `each(position, length)` for every character: two bytes for a GBK
// double-byte character, one otherwise.
template <typename F>
void forEachCharacter(std::string_view text, F each) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = isGbkLead(text[i]) && i + 1 < text.size() ? 2 : 1;
    each(i, length);
    i += length;
  }
}

std::vector<size_t> separatorPositions(std::string_view path) {
  std::vector<size_t> at;
  forEachCharacter(path, [&](size_t i, size_t length) {
    if (length == 1 && isSeparator(path[i])) at.push_back(i);
  });
  return at;
}

bool holdsForbidden(std::string_view path) {
  bool found = false;
  forEachCharacter(path, [&](size_t i, size_t length) {
    if (length == 1 && !isSeparator(path[i]) && isForbidden(path[i])) found = true;
  });
  return found;
}

bool isUncStart(std::string_view p) {
  return p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1]);
}

bool startsWithAnyCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sameAnyCase(text.substr(0, prefix.size()), prefix);
}

// "c:" for a path that starts with a drive.
std::optional<Text> driveOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  const char letter = asciiLower(path[0]);
  if (letter < 'a' || letter > 'z') return std::nullopt;
  return Text{letter, ':'};
}

// A name as Windows opens it: trailing dots and blanks are dropped
// ("Skin." and "Skin " are "Skin").
std::string_view trimName(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

// Adds the names of `path` to `names`: empty ones and "." passed over, ".."
// taking off the name before it, never one `names` does not hold. Where
// `asOpened`, each name loses its trailing dots and blanks first.
void resolveNames(std::vector<std::string_view>& names, std::string_view path, bool asOpened) {
  for (std::string_view name : split(path)) {
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    if (asOpened) name = trimName(name);
    if (!name.empty() && name != ".") names.push_back(name);
  }
}

// The root of what follows a "\\?\" or "\\.\" prefix: "UNC" then a
// share, or a drive; anything else is a device or volume name, given
// `device` as its root, which is never a folder's.
Text takeDeviceRoot(std::string_view& path, std::string_view separators, const char* device) {
  if (path.size() >= 4 && startsWithAnyCase(path, "UNC") &&
      separators.find(path[3]) != std::string_view::npos) {
    path.remove_prefix(4);
    return "\\\\";
  }
  if (auto drive = driveOf(path)) {
    path.remove_prefix(2);
    return *drive;
  }
  return device;
}

// What follows "\\?\": only a drive or "UNC\" is recognised, and only
// backslashes separate.
NormalPath verbatim(std::string_view path) {
  NormalPath out;
  out.root = takeDeviceRoot(path, "\\", "\\\\?");
  for (std::string_view name : split(path, "\\"))
    if (!name.empty()) out.names.push_back(name);
  return out;
}

}  // namespace

std::vector<std::string_view> split(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  forEachCharacter(path, [&](size_t i, size_t length) {
    if (length != 1 || separators.find(path[i]) == std::string_view::npos) return;
    parts.push_back(path.substr(start, i - start));
    start = i + 1;
  });
  parts.push_back(path.substr(start));
  return parts;
}

NormalPath normalise(std::string_view path, const NormalPath& base) {
  if (path.size() >= 4 && path.substr(0, 4) == "\\\\?\\") return verbatim(path.substr(4));
  NormalPath out;
  bool relative = true;
  if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && path[2] == '.' &&
      isSeparator(path[3])) {
    // A device path: what follows is absolute.
    path.remove_prefix(4);
    out.root = takeDeviceRoot(path, "\\/", "\\\\.");
    relative = false;
  } else if (isUncStart(path)) {
    out.root = "\\\\";
    path.remove_prefix(2);
    relative = false;
  } else if (auto drive = driveOf(path)) {
    out.root = *drive;
    path.remove_prefix(2);
    // "D:name" is relative to the current folder only on its drive.
    relative = out.root == base.root;
  } else {
    out.root = base.root;
  }
  if (!path.empty() && isSeparator(path[0])) relative = false;
  if (relative) out.names = base.names;
  resolveNames(out.names, path, true);
  return out;
}

Text FullPath::text() const {
  Text out = root;
  for (const Text& name : names) {
    if (!out.empty() && out.back() != '\\') out += '\\';
    out += name;
  }
  return out;
}

std::optional<FullPath> parseFull(std::string_view path) {
  const std::string_view t = trim(path, " \t\r\n\"");
  FullPath full;
  std::string_view below;  // what follows the root
  if (t.size() >= 2 && isLetter(t[0]) && t[1] == ':') {
    // "D:name" is relative to D:'s current folder.
    if (t.size() > 2 && !isSeparator(t[2])) return std::nullopt;
    full.root = Text{t[0], ':', '\\'};
    below = t.substr(2);
  } else if (isUncStart(t)) {
    const std::vector<std::string_view> names = split(t.substr(2));
    // \\?\ and \\.\ name devices, not shares.
    if (names.size() < 2 || names[0].empty() || names[1].empty() || names[0] == "." ||
        names[0] == "?")
      return std::nullopt;
    full.root = "\\\\" + Text(names[0]) + "\\" + Text(names[1]);
    below = t.substr(2 + names[0].size() + 1 + names[1].size());
  } else {
    return std::nullopt;
  }
  if (holdsForbidden(t.substr(2))) return std::nullopt;
  std::vector<std::string_view> names;
  resolveNames(names, below, false);
  full.names.assign(names.begin(), names.end());
  return full;
}

Text join(const Text& folder, std::string_view name) {
  if (folder.empty()) return Text(name);
  const auto seps = separatorPositions(folder);
  const bool endsWithSeparator = !seps.empty() && seps.back() == folder.size() - 1;
  return folder + (endsWithSeparator ? "" : "\\") + Text(name);
}

std::optional<Text> parent(const Text& path) {
  auto seps = separatorPositions(path);
  size_t end = path.size();
  while (!seps.empty() && seps.back() + 1 == end) {
    --end;
    seps.pop_back();
  }
  if (seps.empty()) return std::nullopt;
  const size_t cut = seps.back();
  if (cut == 0) return Text(path.substr(0, 1));  // a Unix path's root, in tests
  Text head = path.substr(0, cut);
  if (head.size() == 2 && head[1] == ':') return head + "\\";
  // "\\server" alone is no folder: a share is the top of a network path.
  if (isUncStart(head) && separatorPositions(head).size() < 3) return std::nullopt;
  return head;
}

Text lastName(const Text& path) {
  Text name, current;
  forEachCharacter(path, [&](size_t i, size_t length) {
    if (length == 1 && isSeparator(path[i])) {
      if (!current.empty()) name = std::move(current);
      current.clear();
      return;
    }
    current.append(path.substr(i, length));
  });
  return current.empty() ? name : current;
}

Text fold(std::string_view path) {
  Text out;
  size_t keep = 0;  // the length up to the last character that is no separator
  forEachCharacter(path, [&](size_t i, size_t length) {
    if (length == 2) {
      out.append(path.substr(i, 2));
      keep = out.size();
      return;
    }
    const char c = asciiLower(path[i]);
    out += c == '/' ? '\\' : c;
    if (c != '/' && c != '\\') keep = out.size();
  });
  // A drive's root keeps its backslash: "d:" is the current folder of d:.
  if (keep == 2 && out.size() > 2 && out[1] == ':') keep = 3;
  out.resize(keep == 0 ? std::min<size_t>(out.size(), 1) : keep);
  return out;
}

}  // namespace pimsor::winpath
