#include <chrono>
#include <memory>

#include "app/shell.h"
#include "base/failures.h"
#include "base/files.h"
#include "base/ini.h"
#include "install/client_zips.h"
#include "program/game_folder.h"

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

void rejectChoice(Program& p) {
  p.form.messageBox(gbk("目录选择错误！"), gbk("提示："));
}

// The list that apply and restore write follows the choice at once:
// writing the previous client's list would report a success the game
// never sees. What it names is in use from then on.
void useClientDirectory(Program& p, const Text& dir) {
  p.model.chooseClientFolder(dir);
}

void storeClientDirectory(Program& p, const Text& dir) {
  ini::writeFileValue(p.paths.iniFile(), section(), key(), dir);
}

// The game the player points at, asked again after a pick that holds
// none: ending the program after one misclick would make the player start
// over. None when the player cancels.
std::optional<game::Found> askForGame(Program& p) {
  for (;;) {
    const Text pick = p.form.browseForFolder(prompt(), {});
    if (auto found = game::gameFromPick(p.machine, pick)) return found;
    rejectChoice(p);
    if (pick.empty()) return std::nullopt;
  }
}

}  // namespace

// A stored folder that still holds the game is used as it is. Otherwise
// the game is looked for where the machine records it, and the player is
// asked only when it is not found. The look runs on a thread of its own:
// a record or a stored folder on a drive that does not answer costs at
// most the look's time limit, after which start-up goes on as if nothing
// was found.
void settleClientDirectory(Program& p) {
  const Text stored = ini::readFileValue(p.paths.iniFile(), section(), key());
  const game::StartLook look = game::lookAtStartWithin(
      p.machine.share(), stored, std::chrono::milliseconds(p.timing.gameLookMs));
  for (const Text& note : look.notes) failures::record(note);
  if (look.outcome == game::StartLook::Outcome::stored) {
    useClientDirectory(p, stored);
    return;
  }
  ensureMarkerFile(p.paths);
  std::optional<game::Found> found = look.found;
  const bool picked = !found;
  if (!found) found = askForGame(p);
  if (!found) {
    p.form.requestDestroy();
    return;
  }
  game::logFound(*found);
  const Text& dir = found->chosen.root;
  // An unplugged drive or a sleeping NAS may be back at the next start:
  // what the player chose stays chosen unless the player chooses again.
  if (look.storedOutOfReach && !picked)
    failures::record("game folder: " + stored + " stays stored for the next start; this run uses " +
                     dir);
  else
    storeClientDirectory(p, dir);
  useClientDirectory(p, dir);
}

// The path box shows the client chosen, and then what the player types.
// Setting its text raises TextChanged as typing does: the view knows its
// own write and does not pass it back.
void watchPathBox(Program& p) {
  auto drawing = std::make_shared<bool>(false);
  p.form.on(编辑框_路径选择, form::Event::TextChanged, [&p, drawing] {
    if (!*drawing) p.model.typePictureFolder(p.form.text(编辑框_路径选择));
  });
  p.watch([&p, drawing](Change what) {
    if (what != Change::clientFolder) return;
    *drawing = true;
    p.c(编辑框_路径选择).setText(p.state.clientDirectory);
    *drawing = false;
  });
}

// Opens at the client in use: a player changing it usually looks nearby.
// A pick inside or above the game's folder means the game's folder.
void onBrowseClicked(Program& p) {
  auto found =
      game::gameFromPick(p.machine, p.form.browseForFolder(prompt(), p.state.clientDirectory));
  if (!found) {
    rejectChoice(p);
    return;
  }
  game::logFound(*found);
  useClientDirectory(p, found->chosen.root);
  storeClientDirectory(p, found->chosen.root);
}

}  // namespace pimsor
