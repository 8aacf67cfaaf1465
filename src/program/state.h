#pragma once
// What the rules and the model share: why a use or a restore was refused,
// where the program keeps its files, and the pauses the player sees.
#include <cstdint>

#include "base/text.h"
#include "program/skin_choice.h"

namespace pimsor {

// Why a use of a skin, 重新使用 or a restore did not succeed.
enum class Refusal {
  failed,            // a transfer or a step that failed for no reason of the package's
  damaged,           // a cut or damaged archive
  expired,           // no archive at all: an expired share answers with a web page
  unsupported,       // a compression method or an encryption the game cannot read
  tooLarge,          // above max_package_bytes or max_inflated_bytes
  noSpace,           // the skin folder's drive has too little free space for the package
  listNotWritable,   // ClientZips.txt cannot be replaced
  listUnrecognised,  // ClientZips.txt is not ANSI text
  listUnreadable,    // ClientZips.txt is there but cannot be read
  listChanging,      // ClientZips.txt kept changing while it was written
  listNotBackedUp,   // the copy of ClientZips.txt made before the first change failed
  network,           // the download failed for the network: a part failed every try
};

// What the skin folder's drive lacks for a package: the player is told
// which drive and how much to free.
struct SpaceShortfall {
  Text drive;         // "C"; empty where the folder has no drive letter
  int64_t bytes = 0;  // 0: nothing known
  bool operator==(const SpaceShortfall&) const = default;
};

// Every path the program writes outside the client derives from the skin
// folder, "C:\Skin" in the product; tests point it at a folder of their own.
struct Paths {
  Text skinFolder = "C:\\Skin";
  Text iniFile() const { return skinFolder + "\\ini.ini"; }
  Text markerFile() const;
  Text package(const SkinChoice& skin) const { return packagePath(skinFolder, skin); }
};

// Creates the skin folder and writes the marker file when it is missing.
void ensureMarkerFile(const Paths& paths);

// The pauses the user sees after a status message; tests shorten them.
struct Timing {
  int statusPauseMs = 2500;    // a status shown before the overlay closes
  int doneHideMs = 2000;       // "修改完成" after a download
  int cancelledHideMs = 1500;  // "已取消" after the × stopped a download
  // How long start-up waits for the look for the game before it goes on
  // without it: a sleeping disk or share must not keep the window away.
  int gameLookMs = 3000;
};

}  // namespace pimsor
