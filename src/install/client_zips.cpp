#include "install/client_zips.h"

#include <algorithm>
#include <optional>

#include "base/files.h"

namespace pimsor {

namespace {

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isLeadByte(char c) {
  auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}

bool isControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// Whether `a` and `b` are the same text but for the case of ASCII letters.
// Only single-byte characters fold: the second byte of a double-byte
// character can look like a letter, and must match exactly.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  bool trailByte = false;
  for (size_t i = 0; i < a.size(); ++i) {
    bool same = trailByte ? a[i] == b[i] : asciiLower(a[i]) == asciiLower(b[i]);
    if (!same) return false;
    trailByte = !trailByte && isLeadByte(a[i]);
  }
  return true;
}

// The name a line gives the game: Windows drops trailing blanks and control
// characters when it opens a path, and blanks in front are no part of it
// either. A name holding control characters inside is no name.
std::string_view packageName(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || isControl(line[end - 1]))) --end;
  size_t begin = 0;
  while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
  std::string_view name = line.substr(begin, end - begin);
  for (char c : name)
    if (isControl(c)) return {};
  return name;
}

// A name ending in ".zip" in any case. No byte of ".zip" can be the second
// byte of a double-byte character, so the end is a character boundary.
bool namesZip(std::string_view name) {
  constexpr std::string_view kZip = ".zip";
  return name.size() > kZip.size() &&
         sameIgnoringCase(name.substr(name.size() - kZip.size()), kZip);
}

// A path made absolute: its root ("c:", two backslashes for a network
// path, empty for a path without a drive) and its folders and name, "."
// and ".." resolved.
struct NormalPath {
  Text root;
  std::vector<std::string_view> parts;
};

// Splits at slashes and backslashes that are characters of their own: the
// second byte of a double-byte character may be 0x5C.
std::vector<std::string_view> splitParts(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (isLeadByte(path[i]) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (!isSeparator(path[i])) continue;
    parts.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  parts.push_back(path.substr(start));
  return parts;
}

// `path` as Windows resolves it, a relative one from `base`. The parts
// point into `path` and `base`.
NormalPath normalise(std::string_view path, const NormalPath& base) {
  NormalPath out;
  bool relative = true;
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    out.root = "\\\\";
    path.remove_prefix(2);
    relative = false;
  } else if (path.size() >= 2 && path[1] == ':' && asciiLower(path[0]) >= 'a' &&
             asciiLower(path[0]) <= 'z') {
    out.root = {asciiLower(path[0]), ':'};
    path.remove_prefix(2);
    // "D:name" is relative to the folder the game is in only on its drive.
    relative = out.root == base.root;
  } else {
    out.root = base.root;
  }
  if (!path.empty() && isSeparator(path[0])) relative = false;
  if (relative) out.parts = base.parts;
  for (std::string_view part : splitParts(path)) {
    if (part.empty() || part == ".") continue;
    if (part != "..")
      out.parts.push_back(part);
    else if (!out.parts.empty())
      out.parts.pop_back();
  }
  return out;
}

// Whether `path` lies inside `folder`, at any depth.
bool isInside(const NormalPath& path, const NormalPath& folder) {
  if (path.root != folder.root || path.parts.size() <= folder.parts.size()) return false;
  for (size_t i = 0; i < folder.parts.size(); ++i)
    if (!sameIgnoringCase(path.parts[i], folder.parts[i])) return false;
  return true;
}

// The folder the list is in: the client's Game folder.
std::string_view listFolder(std::string_view listPath) {
  std::vector<std::string_view> parts = splitParts(listPath);
  size_t nameLength = parts.back().size();
  return listPath.substr(0, listPath.size() - std::min(listPath.size(), nameLength + 1));
}

// What normalising needs of a list's place, made once per list.
struct Place {
  explicit Place(const ClientZipsFile& list)
      : game(normalise(listFolder(list.path), {})),
        skin(normalise(list.skinFolder, game)),
        skinFolder(list.skinFolder) {}
  NormalPath game;
  NormalPath skin;
  std::string_view skinFolder;
};

ListLine classify(std::string_view line, const Place& place, NormalPath* path = nullptr) {
  std::string_view name = packageName(line);
  if (!namesZip(name)) return ListLine::other;
  NormalPath resolved = normalise(name, place.game);
  if (!isInside(resolved, place.skin)) return ListLine::clientPackage;
  if (path) *path = std::move(resolved);
  return ListLine::skinPackage;
}

// The skin a line of the skin folder names: <id>.zip directly in it.
std::optional<SkinChoice> skinOf(const NormalPath& path, const Place& place) {
  constexpr size_t kZip = 4;  // ".zip"; namesZip made sure of it
  if (path.parts.size() != place.skin.parts.size() + 1) return std::nullopt;
  std::string_view name = path.parts.back();
  return parseSkinId(name.substr(0, name.size() - kZip));
}

// Text in another encoding (UTF-16, with either byte-order mark) or with
// NUL bytes: its lines cannot be told apart and kept as written.
bool isAnsiText(std::string_view list) {
  if (list.substr(0, 2) == "\xFF\xFE" || list.substr(0, 2) == "\xFE\xFF") return false;
  return list.find('\0') == std::string_view::npos;
}

}  // namespace

ListLine classifyLine(std::string_view line, const ClientZipsFile& list) {
  return classify(line, Place(list));
}

const std::vector<Text>& builtInClientPackages() {
  static const std::vector<Text> names{
      "Aatrox.zip",
      "Azir.zip",
      "CharacterAnimations.zip",
      "CharacterAnimations1.zip",
      "CharacterAnimations2.zip",
      "CharacterAnimations3.zip",
      "CharacterAnimations4.zip",
      "Characters.zip",
      "CharacterSkins.zip",
      "CharacterSkins1.zip",
      "CharacterTextures.zip",
      "CharacterTextures1.zip",
      "CharacterTextures2.zip",
      "CharacterTextures3.zip",
      "CharacterTextures4.zip",
      "CharacterTextures5.zip",
      "CharacterTextures6.zip",
      "CharacterTextures7.zip",
      "CharacterTextures8.zip",
      "Datas.zip",
      "Datas1.zip",
      "Datas2.zip",
      "Datas3.zip",
      "Jinx.zip",
      "Loading.zip",
      "Lucian.zip",
      "Particles.zip",
      "ParticleTextrues.zip",
      "ParticleTextrues1.zip",
      "ParticleTextrues2.zip",
      "ParticleTextrues3.zip",
      "ParticleTextrues4.zip",
      "Yasuo.zip",
  };
  return names;
}

ClientZipsLines splitClientZips(std::string_view list, const ClientZipsFile& where) {
  ClientZipsLines lines;
  if (!isAnsiText(list)) {
    lines.recognised = false;
    return lines;
  }
  const Place place(where);
  while (!list.empty()) {
    size_t end = list.find_first_of("\r\n");
    std::string_view line = list.substr(0, end);
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    NormalPath path;
    switch (classify(line, place, &path)) {
      case ListLine::clientPackage:
        lines.own.emplace_back(line);
        break;
      case ListLine::skinPackage:
        if (auto skin = skinOf(path, place))
          lines.skins = withSkin(withoutChampion(std::move(lines.skins), skin->champion), *skin);
        break;
      case ListLine::other:
        break;
    }
  }
  if (lines.own.empty()) lines.own = builtInClientPackages();
  return lines;
}

ClientZipsLines readClientZips(const ClientZipsFile& list) {
  ClientZipsLines lines = splitClientZips(files::readAll(list.path), list);
  std::erase_if(lines.skins, [&](const SkinChoice& skin) {
    return !files::exists(list.skinFolder + "\\" + skin.id() + ".zip");
  });
  return lines;
}

Bytes clientZipsBytes(const std::vector<Text>& own, const SkinList& skins,
                      std::string_view skinFolder) {
  Bytes out;
  auto add = [&out](std::string_view line) { (out += out.empty() ? "" : "\r\n") += line; };
  for (const Text& line : own) add(line);
  for (const SkinChoice& skin : skins) add(Text(skinFolder) + "\\" + skin.id() + ".zip");
  return out;
}

ListWrite writeClientZips(const ClientZipsFile& list, const SkinList& skins) {
  const ClientZipsLines lines = readClientZips(list);
  if (!lines.recognised) return ListWrite::unrecognised;
  return files::replaceAtomically(list.path, clientZipsBytes(lines.own, skins, list.skinFolder))
             ? ListWrite::written
             : ListWrite::notWritable;
}

}  // namespace pimsor
