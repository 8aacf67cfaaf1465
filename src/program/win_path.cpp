#include "program/win_path.h"

namespace pimsor::winpath {

namespace {

bool isLead(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x81 && u <= 0xFE;
}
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
    const size_t length = isLead(text[i]) && i + 1 < text.size() ? 2 : 1;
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

// The names between separators; none when a name holds a character no
// file name can.
std::optional<std::vector<Text>> splitNames(std::string_view path) {
  std::vector<Text> names(1);
  bool valid = true;
  forEachCharacter(path, [&](size_t i, size_t length) {
    if (length == 1 && isSeparator(path[i])) {
      names.emplace_back();
      return;
    }
    if (length == 1 && isForbidden(path[i])) valid = false;
    names.back().append(path.substr(i, length));
  });
  if (!valid) return std::nullopt;
  return names;
}

bool isUncStart(std::string_view p) {
  return p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1]);
}

}  // namespace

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
  std::optional<std::vector<Text>> names;
  if (t.size() >= 2 && isLetter(t[0]) && t[1] == ':') {
    // "D:name" is relative to D:'s current folder.
    if (t.size() > 2 && !isSeparator(t[2])) return std::nullopt;
    full.root = Text{t[0], ':', '\\'};
    names = splitNames(t.substr(2));
  } else if (isUncStart(t)) {
    names = splitNames(t.substr(2));
    // \\?\ and \\.\ name devices, not shares.
    if (!names || names->size() < 2 || (*names)[0].empty() || (*names)[1].empty() ||
        (*names)[0] == "." || (*names)[0] == "?")
      return std::nullopt;
    full.root = "\\\\" + (*names)[0] + "\\" + (*names)[1];
    names->erase(names->begin(), names->begin() + 2);
  } else {
    return std::nullopt;
  }
  if (!names) return std::nullopt;
  for (Text& name : *names) {
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!full.names.empty()) full.names.pop_back();
      continue;
    }
    full.names.push_back(std::move(name));
  }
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
    char c = path[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += c == '/' ? '\\' : c;
    if (c != '/' && c != '\\') keep = out.size();
  });
  // A drive's root keeps its backslash: "d:" is the current folder of d:.
  if (keep == 2 && out.size() > 2 && out[1] == ':') keep = 3;
  out.resize(keep == 0 ? std::min<size_t>(out.size(), 1) : keep);
  return out;
}

}  // namespace pimsor::winpath
