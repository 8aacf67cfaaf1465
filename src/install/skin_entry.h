#pragma once
#include "program/program.h"

namespace pimsor {

// Cuts the selected skin's share link and access code out of the
// catalogue: <id><link>访问密码<code><id>. The id is matched whole, ignoring
// case: "Ahri1" never matches the start of "Ahri10".
void lookUpSkinEntry(ProgramState& s);

}  // namespace pimsor
