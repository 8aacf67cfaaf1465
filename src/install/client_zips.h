#pragma once
// The client's package list, Game\ClientZips.txt: the client's 33 default
// packages, and after them the applied skin package. Lines end in CR LF;
// the last line has no line break.
#include "program/program.h"

namespace pimsor {

Bytes defaultClientZips();                          // 643 bytes
Bytes appliedClientZips(const Text& packagePath);   // the defaults, then the package

// Both replace the file in one step: the game never reads a half-written
// list, and a failed write leaves the old list as it was.
bool writeDefaultClientZips(const Program& p);
// Sets packagePath to the package and lists it after the defaults.
bool writeClientZips(Program& p, const Text& packagePath);

}  // namespace pimsor
