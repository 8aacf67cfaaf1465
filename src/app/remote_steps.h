#pragma once
// The start-up steps that reach the remote services.
#include "views/program.h"

namespace pimsor {

// The announcement into the home page, then the version gate, which shows
// the main window or ends the program.
void loadAnnouncementStep(Program& p);
void fetchCatalogueStep(Program& p);
void useRemoteSteps(Program& p);

}  // namespace pimsor
