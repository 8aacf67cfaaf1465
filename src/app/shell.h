#pragma once
// Start-up, the client directory and page navigation.
#include "views/program.h"

namespace pimsor {

void onMainWindowCreated(Program& p);
void revealMainWindow(Program& p);
// Connects the shell's handlers to the main window's controls.
void bindShellHandlers(Program& p);

void settleClientDirectory(Program& p);
void onBrowseClicked(Program& p);
// Typing in the path box moves where pictures are looked for, not the list.
void watchPathBox(Program& p);

void lightMenuButton(Program& p, design::Ctl page);
void showHomePage(Program& p);
void showChampionPage(Program& p);
void showSettingsPage(Program& p);
void onMinimiseClicked(Program& p);
void onCloseClicked(Program& p);

// Shows them on the settings page and in the skin view.
void showSkinsInUse(Program& p);
// "当前使用：九尾妖狐 第 4 个皮肤、盖伦 第 2 个皮肤"
Text skinsInUseLine(const SkinList& skins);
// Shows or hides the notice of skins an update undid.
void showUpdateNotice(Program& p);
Text updateNoticeText(const UpdateNotice& notice);

}  // namespace pimsor
