/*
 * Names the marker file inside the skin folder and writes it, creating the folder first, only when
 * it is absent.
 */
#include "base/files.h"
#include "program/state.h"

namespace pimsor {

Text Paths::markerFile() const {
  return skinFolder + "\\" + gbk("请勿删除该文件，删除可能导致换肤失败.qz");
}

void ensureMarkerFile(const Paths& paths) {
  if (files::exists(paths.markerFile())) return;
  files::createFolder(paths.skinFolder);
  files::writeAll(paths.markerFile(), "\x37");
}

}  // namespace pimsor
