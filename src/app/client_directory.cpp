#include "app/shell.h"
#include "base/files.h"
#include "base/ini.h"

namespace pimsor {

using namespace design;

namespace {

Text section() {
  return gbk("英雄联盟目录");
}
Text key() {
  return gbk("目录");
}
Text prompt() {
  return gbk("请选择英雄联盟目录，例如：X:\\英雄联盟");
}

// An empty path would test the launcher at the current drive's root: no
// choice is never a client.
bool isClientDirectory(const Text& dir) {
  return !dir.empty() && files::exists(dir + "\\TCLS\\Client.exe");
}

void rejectChoice(Program& p) {
  p.form.messageBox(gbk("目录选择错误！"), gbk("提示："));
}

// The list that apply and restore write follows the choice at once:
// writing the previous client's list would report a success the game
// never sees. What it names is the skin in use from then on.
void useClientDirectory(Program& p, const Text& dir) {
  p.c(编辑框_路径选择).setText(dir);
  p.state.clientDirectory = dir;
  p.state.clientZipsPath = dir + "\\Game\\ClientZips.txt";
  showSkinInUse(p);
}

void storeClientDirectory(Program& p, const Text& dir) {
  ini::writeFileValue(p.paths.iniFile(), section(), key(), dir);
}

}  // namespace

// A stored folder that is empty or has lost its launcher is no choice at
// all: the list would be written wherever that path leads, so the user is
// asked again, as on the first start.
void settleClientDirectory(Program& p) {
  Text dir = ini::readFileValue(p.paths.iniFile(), section(), key());
  if (!isClientDirectory(dir)) {
    dir = p.form.browseForFolder(prompt(), {});
    ensureMarkerFile(p.paths);
    if (!isClientDirectory(dir)) {
      rejectChoice(p);
      p.form.requestDestroy();
      return;
    }
    storeClientDirectory(p, dir);
  }
  useClientDirectory(p, dir);
}

// Opens at the client in use: a player changing it usually looks nearby.
void onBrowseClicked(Program& p) {
  Text choice = p.form.browseForFolder(prompt(), p.state.clientDirectory);
  if (!isClientDirectory(choice)) {
    rejectChoice(p);
    return;
  }
  useClientDirectory(p, choice);
  storeClientDirectory(p, choice);
}

}  // namespace pimsor
