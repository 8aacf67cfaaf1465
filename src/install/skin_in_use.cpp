#include "install/skin_in_use.h"

#include "base/files.h"
#include "base/ini.h"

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
  constexpr std::string_view kZip = ".zip";
  std::string_view name = packagePath.substr(packagePath.find_last_of('\\') + 1);
  if (name.size() <= kZip.size()) return {};
  std::string_view end = name.substr(name.size() - kZip.size());
  for (size_t i = 0; i < kZip.size(); ++i) {
    char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
    if (c != kZip[i]) return {};
  }
  return Text(name.substr(0, name.size() - kZip.size()));
}

// TODO(merge): the list reader of the client's own lines.
Text listedSkinId(const Program& p) {
  Text list = files::readAll(p.state.clientZipsPath);
  Text prefix = p.paths.skinFolder + "\\";
  Text id;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find_first_of("\r\n", start);
    if (end == Text::npos) end = list.size();
    std::string_view line(list.data() + start, end - start);
    if (line.size() > prefix.size() && line.substr(0, prefix.size()) == prefix)
      id = packageId(line);
    start = end + 1;
  }
  return id;
}

Text recordedSkinId(const Paths& paths) {
  return ini::readFileValue(paths.iniFile(), section(), key());
}

bool recordSkinId(const Paths& paths, const Text& skinId) {
  if (skinId.empty() && recordedSkinId(paths).empty()) return true;
  return ini::writeFileValue(paths.iniFile(), section(), key(), skinId);
}

}  // namespace pimsor
