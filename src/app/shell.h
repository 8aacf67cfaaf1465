#pragma once
// Start-up, the client directory and page navigation.
#include "program/program.h"

namespace pimsor {

void onMainWindowCreated(Program& p);
void revealMainWindow(Program& p);
// Connects the shell's handlers to the main window's controls.
void bindShellHandlers(Program& p);

void settleClientDirectory(Program& p);
void onBrowseClicked(Program& p);

void showHomePage(Program& p);
void showChampionPage(Program& p);
void showSettingsPage(Program& p);
void onMinimiseClicked(Program& p);
void onCloseClicked(Program& p);
void onOverlayCloseClicked(Program& p);

// The skin in use: read from the client's list at start and after every
// write of it (onListWritten), shown on the settings page and in the skin
// view.
void showSkinInUse(Program& p);
void onListWritten(Program& p);
// At start: when the list no longer names the package last applied, the
// home page says so, with 重新使用 while that package is still sound.
void offerReuse(Program& p);
void onReuseClicked(Program& p);  // 图形按钮_重新使用

}  // namespace pimsor
