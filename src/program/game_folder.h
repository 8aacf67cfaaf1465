#pragma once
// Where the game lives: the folders the machine records or that a player
// picked, narrowed to the one that holds the game. A folder holds the game
// where it has TCLS\Client.exe or Launcher\Client.exe (newer installs start
// from the second, some keep only the first).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/text.h"
#include "program/machine.h"

namespace pimsor::game {

// A folder that may be the game's, and what named it (for the log).
// `asPick`: the record names a folder inside the game's (Game, Launcher,
// TCLS) or its launcher Client.exe, so it is read as a pick of that folder
// would be.
struct Candidate {
  Text folder;
  Text origin;
  bool asPick = false;
};

// A folder that holds the game, as the drive spells it, and when the
// game's own programs there were last written: its launchers and the
// game's executables, which its updater rewrites and this program never
// touches. (ClientZips.txt is no measure: this program writes it.)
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
// drive. Unchecked.
std::vector<Candidate> recordedCandidates(const Machine& machine);

// What a look found, and the log lines that tell what it passed over.
struct Look {
  std::optional<Found> found;
  std::vector<Text> notes;
};

// The game among the recorded folders; none when no record holds it. A
// record on a removable, optical or network drive is passed over with a
// note: such a drive may take long to answer, or ask for a disc.
Look findGame(const Machine& machine);

// The game a pick means: the pick itself, the folder up to four levels
// above it (a pick of Game, TCLS or deeper), or the newest within two
// levels below it (a pick of D:\WeGameApps or D:\). None for anything else.
std::optional<Found> gameFromPick(const Machine& machine, const Text& pick);

// One log line for the chosen install and one for each other.
void logFound(const Found& found);

// What start-up learns of the game from the stored folder and the records.
struct StartLook {
  enum class Outcome {
    stored,   // the stored folder holds the game
    found,    // it does not, and a record does
    nothing,  // no record holds it
    late,     // the look was not over in time; taken as nothing
  };
  Outcome outcome = Outcome::nothing;
  std::optional<Found> found;  // with `found`
  // The stored folder's drive or share does not answer now: it may be back
  // at the next start, so it stays stored.
  bool storedOutOfReach = false;
  std::vector<Text> notes;  // log lines, in the order they happened
};

// The look itself: the stored folder first, wherever it lies, then the
// records.
StartLook lookAtStart(const Machine& machine, const Text& stored);

// The same look on a thread of its own, waited for at most `limit`. A look
// that is late is left to end by itself: it owns its machine and its
// result, which nobody reads. The outcome is then `late`, with its note.
StartLook lookAtStartWithin(std::shared_ptr<const Machine> machine, const Text& stored,
                            std::chrono::milliseconds limit);

// The roots of every path in a RiotClientInstalls.json that runs through a
// LeagueClient folder: that folder's parent, `..` resolved.
std::vector<Text> riotInstallRoots(std::string_view json);

}  // namespace pimsor::game
