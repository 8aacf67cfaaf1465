#pragma once
// The status overlay: the main window as it looked when the overlay opened,
// frosted, with what the installer's job is at.
#include <cstdint>

#include "views/program.h"

namespace pimsor {

void makeBlurredBackdrop(Program& p);
// Shows `p.state.job`: the overlay, its text, its × and its progress bar.
void showJob(Program& p);

// The overlay's text for a job, in the player's words.
Text jobStatusText(const JobState& job);

// The progress bar's position for a report: the percentage to the nearest
// hundredth, halves upward, in single precision, cut to a whole number.
int progressPosition(int64_t received, int64_t total);

// The line under the bar: "已下载 3.2 MB / 5.0 MB" (MB of 2^20 bytes, one
// decimal, rounded down so that a download shows its full size only once
// complete); without the total where the size is unknown.
Text downloadedText(int64_t received, int64_t total);

}  // namespace pimsor
