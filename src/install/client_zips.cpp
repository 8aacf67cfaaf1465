#include "install/client_zips.h"

#include <optional>

#include "base/files.h"

namespace pimsor {

namespace {

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` starts with `prefix`, ignoring the case of ASCII letters
// only: the second byte of a double-byte character can look like a letter,
// and must match exactly.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  bool trailByte = false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    bool same = trailByte ? text[i] == prefix[i] : asciiLower(text[i]) == asciiLower(prefix[i]);
    if (!same) return false;
    trailByte = !trailByte && static_cast<unsigned char>(prefix[i]) >= 0x80;
  }
  return true;
}

// A name ending in ".zip" in any case. No byte of ".zip" can be the second
// byte of a double-byte character, so the end is a character boundary.
bool namesZip(std::string_view line) {
  constexpr std::string_view kZip = ".zip";
  if (line.size() <= kZip.size()) return false;
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;  // no name holds them
  std::string_view end = line.substr(line.size() - kZip.size());
  for (size_t i = 0; i < kZip.size(); ++i)
    if (asciiLower(end[i]) != kZip[i]) return false;
  return true;
}

}  // namespace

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

// The skin a line of the skin folder names: <folder>\<id>.zip directly in it.
std::optional<SkinChoice> skinOfLine(std::string_view afterFolder) {
  constexpr size_t kZip = 4;  // ".zip"; namesZip made sure of it
  std::string_view name = afterFolder.substr(0, afterFolder.size() - kZip);
  if (name.find('\\') != std::string_view::npos) return std::nullopt;
  return parseSkinId(name);
}

ClientZipsLines splitClientZips(std::string_view list, std::string_view skinFolder) {
  const Text skinPrefix = Text(skinFolder) + "\\";
  ClientZipsLines lines;
  while (!list.empty()) {
    size_t end = list.find_first_of("\r\n");
    std::string_view line = list.substr(0, end);
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    if (!namesZip(line)) continue;
    if (!startsWithIgnoringCase(line, skinPrefix)) {
      lines.own.emplace_back(line);
      continue;
    }
    if (auto skin = skinOfLine(line.substr(skinPrefix.size())))
      lines.skins = withSkin(withoutChampion(std::move(lines.skins), skin->champion), *skin);
  }
  if (lines.own.empty()) lines.own = builtInClientPackages();
  return lines;
}

ClientZipsLines readClientZips(const ClientZipsFile& list) {
  ClientZipsLines lines = splitClientZips(files::readAll(list.path), list.skinFolder);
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

bool writeClientZips(const ClientZipsFile& list, const SkinList& skins) {
  return files::replaceAtomically(
      list.path, clientZipsBytes(readClientZips(list).own, skins, list.skinFolder));
}

}  // namespace pimsor
