#pragma once
// Where the game lives: the folders the machine records or that a player
// picked, narrowed to the one that holds the game. A folder holds the game
// where it has TCLS\Client.exe or Launcher\Client.exe (newer installs start
// from the second, some keep only the first).
#include <cstdint>
#include <optional>
#include <vector>

#include "base/text.h"
#include "program/machine.h"

namespace pimsor::game {

// A folder that may be the game's, and what named it (for the log).
struct Candidate {
  Text folder;
  Text origin;
};

// A folder that holds the game, as the drive spells it, and when the game
// last changed there: its Game\ClientZips.txt, or its launcher where it has
// no list.
struct Install {
  Text root;
  Text origin;
  int64_t changed = 0;
};

// The newest install and the others that were found beside it.
struct Found {
  Install chosen;
  std::vector<Install> others;
};

bool holdsGame(const Machine& machine, const Text& folder);

// What the machine records, in the order it is trusted: the game's own
// registry key (HKCU, then HKLM in both views), its uninstall entries, the
// Riot client's list of installs, then the usual folders on every fixed
// drive. Unchecked; a trailing \TCLS is already gone.
std::vector<Candidate> recordedCandidates(const Machine& machine);

// The game among the recorded folders; none when no record holds it.
std::optional<Found> findGame(const Machine& machine);

// The game a pick means: the pick itself, the folder up to four levels
// above it (a pick of Game, TCLS or deeper), or the newest within two
// levels below it (a pick of D:\WeGameApps or D:\). None for anything else.
std::optional<Found> gameFromPick(const Machine& machine, const Text& pick);

// One log line for the chosen install and one for each other.
void logFound(const Found& found);

// The roots of every path in a RiotClientInstalls.json that runs through a
// LeagueClient folder: that folder's parent, `..` resolved.
std::vector<Text> riotInstallRoots(std::string_view json);

}  // namespace pimsor::game
