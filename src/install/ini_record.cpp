/*
 * Reads and writes the comma-joined skin ids under one GBK section and key of the program's ini
 * file, leaving the file access to the ini helpers.
 */
#include "install/ini_record.h"

#include "base/ini.h"

namespace pimsor {

namespace {

Text section() {
  return gbk("皮肤");
}
Text key() {
  return gbk("使用");
}

Text recordedIds(const Paths& paths) {
  return ini::readFileValue(paths.iniFile(), section(), key());
}

}  // namespace

SkinList readIniRecord(const Paths& paths) {
  return parseSkinIds(recordedIds(paths));
}

bool writeIniRecord(const Paths& paths, const SkinList& skins) {
  if (skins.empty() && recordedIds(paths).empty()) return true;
  return ini::writeFileValue(paths.iniFile(), section(), key(), joinSkinIds(skins));
}

}  // namespace pimsor
