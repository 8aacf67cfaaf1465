#pragma once
#include "program/program.h"

namespace pimsor {

// Cuts the selected skin's share link and access code out of the
// catalogue: <id><link>访问密码<code><id>.
void lookUpSkinEntry(ProgramState& s);

}  // namespace pimsor
