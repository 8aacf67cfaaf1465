#pragma once
// The status overlay: the main window as it looked when the overlay opened,
// frosted, with what the installer's job is at.
#include "program/program.h"

namespace pimsor {

void makeBlurredBackdrop(Program& p);
// Shows `p.state.job`: the overlay, its text, its × and its progress bar.
void showJob(Program& p);

// The overlay's text for a job, in the player's words.
Text jobStatusText(const JobState& job);

}  // namespace pimsor
