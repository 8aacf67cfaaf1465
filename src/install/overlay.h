#pragma once
// The backdrop of the status overlay: the main window as it looked when
// the overlay opened, frosted.
#include "program/program.h"

namespace pimsor {

void makeBlurredBackdrop(Program& p);

}  // namespace pimsor
