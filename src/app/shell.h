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

}  // namespace pimsor
