#pragma once
// The reads and replacements of files that the player owns (the client's
// list, ini.ini) and the program's record of them go through here, so
// that tests can make a file unreadable or change it between a read and
// the replace that follows it, as a game's patcher would.
#include <string_view>

#include "base/files.h"

namespace pimsor {

class Disk {
 public:
  virtual ~Disk() = default;
  virtual files::FileRead read(const Text& path) = 0;
  // Replaces the whole file in one step, as files::replaceAtomically.
  virtual bool replace(const Text& path, std::string_view bytes) = 0;
};

// The machine's own file system.
Disk& localDisk();

}  // namespace pimsor
