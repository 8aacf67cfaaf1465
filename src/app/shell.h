#pragma once
// Start-up, the client directory and page navigation.
#include <atomic>
#include <memory>
#include <thread>

#include "install/apply.h"
#include "program/program.h"

namespace pimsor {

void onMainWindowCreated(Program& p);
void revealMainWindow(Program& p);
// Connects the shell's handlers to the main window's controls.
void bindShellHandlers(Program& p);

void settleClientDirectory(Program& p);
void onBrowseClicked(Program& p);
// Typing in the path box moves where pictures are looked for, not the list.
void onPathTextChanged(Program& p);

void lightMenuButton(Program& p, design::Ctl page);
void showHomePage(Program& p);
void showChampionPage(Program& p);
void showSettingsPage(Program& p);
void onMinimiseClicked(Program& p);
void onCloseClicked(Program& p);

// The skins in use: read from the client's list when the client folder is
// settled or changed, and set by every write of the list.
void readSkinsInUse(Program& p);
// Shows them on the settings page and in the skin view.
void showSkinsInUse(Program& p);
// "当前使用：九尾妖狐 第 4 个皮肤、盖伦 第 2 个皮肤"
Text skinsInUseLine(const SkinList& skins);
// Shows or hides the notice of skins an update undid.
void showUpdateNotice(Program& p);
Text updateNoticeText(const UpdateNotice& notice);

// At start, when the list no longer names packages last applied (a game
// update rewrote it), the home page says so in the advert box's place: with
// 重新使用 while one of them is still sound, otherwise asking the player to
// choose again. The packages are checked off the GUI thread.
class ReuseOffer {
 public:
  // Binds 图形按钮_重新使用.
  ReuseOffer(Program& p, Installer& installer);
  // Gives up a check under way and waits for its thread.
  ~ReuseOffer();
  ReuseOffer(const ReuseOffer&) = delete;
  ReuseOffer& operator=(const ReuseOffer&) = delete;
  void start();

 private:
  Program& p_;
  Installer& installer_;
  std::atomic<bool> cancelled_{false};
  // Cleared on the GUI thread before the object goes: an outcome posted
  // after that is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::thread check_;
};

}  // namespace pimsor
