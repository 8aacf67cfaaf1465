/*
 * Keeps the ids of the applied skins under one section and key of ini.ini, and derives an id from
 * a package's path. recordSkinId writes only when it would change something.
 */
#include "install/skin_in_use.h"

#include "base/ini.h"
#include "install/client_zips.h"

namespace pimsor {

namespace {

Text section() {
  return gbk("皮肤");
}
Text key() {
  return gbk("使用");
}

}  // namespace

Text packageId(std::string_view packagePath) {
  constexpr size_t kZip = 4;  // ".zip"
  std::string_view name = packagePath.substr(packagePath.find_last_of('\\') + 1);
  // "D:\Skin\Ahri3.zip" gives "Ahri3"; with no backslash, npos + 1 wraps to 0 and the whole text
  // is the name; four characters or fewer give empty.
  return Text(name.substr(0, name.size() > kZip ? name.size() - kZip : 0));
}

Text listedSkinId(const Program& p) {
  return packageId(readClientZips({p.state.clientZipsPath, p.paths.skinFolder}).skinPackage);
}

Text recordedSkinId(const Paths& paths) {
  return ini::readFileValue(paths.iniFile(), section(), key());
}

bool recordSkinId(const Paths& paths, const Text& skinId) {
  // Clearing a key that is already empty writes nothing, so ini.ini is not created.
  if (skinId.empty() && recordedSkinId(paths).empty()) return true;
  return ini::writeFileValue(paths.iniFile(), section(), key(), skinId);
}

}  // namespace pimsor
