#include <cstdlib>

#include "base/failures.h"

namespace pimsor::failures {

// The XDG state folder, where a desktop keeps logs.
std::filesystem::path defaultFile() {
  std::filesystem::path base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
    base = state;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".local" / "state";
  else
    return {};
  return base / "pimsor" / "pimsor.log";
}

}  // namespace pimsor::failures
