#include "install/client_zips.h"

#include <array>
#include <string_view>

#include "base/files.h"

namespace pimsor {

namespace {

constexpr std::array<std::string_view, 33> kDefaultPackages{
    "Aatrox.zip",           "Azir.zip",
    "CharacterAnimations.zip", "CharacterAnimations1.zip",
    "CharacterAnimations2.zip", "CharacterAnimations3.zip",
    "CharacterAnimations4.zip", "Characters.zip",
    "CharacterSkins.zip",   "CharacterSkins1.zip",
    "CharacterTextures.zip", "CharacterTextures1.zip",
    "CharacterTextures2.zip", "CharacterTextures3.zip",
    "CharacterTextures4.zip", "CharacterTextures5.zip",
    "CharacterTextures6.zip", "CharacterTextures7.zip",
    "CharacterTextures8.zip", "Datas.zip",
    "Datas1.zip",           "Datas2.zip",
    "Datas3.zip",           "Jinx.zip",
    "Loading.zip",          "Lucian.zip",
    "Particles.zip",        "ParticleTextrues.zip",
    "ParticleTextrues1.zip", "ParticleTextrues2.zip",
    "ParticleTextrues3.zip", "ParticleTextrues4.zip",
    "Yasuo.zip",
};

}  // namespace

Bytes defaultClientZips() {
  Bytes out;
  for (std::string_view name : kDefaultPackages) {
    if (!out.empty()) out += "\r\n";
    out += name;
  }
  return out;
}

Bytes appliedClientZips(const Text& packagePath) {
  Bytes out;
  for (std::string_view name : kDefaultPackages) (out += name) += "\r\n";
  return out + packagePath;
}

bool writeDefaultClientZips(const Program& p) {
  return files::replaceAtomically(p.state.clientZipsPath, defaultClientZips());
}

bool writeClientZips(Program& p, const Text& packagePath) {
  p.state.packagePath = packagePath;
  return files::replaceAtomically(p.state.clientZipsPath, appliedClientZips(p.state.packagePath));
}

}  // namespace pimsor
