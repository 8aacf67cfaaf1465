/*
 * Scans the picture top row first, whatever its memory order, and emits one one-pixel-high
 * rectangle per stretch of non-key pixels, with right and bottom exclusive.
 */
#include "ui/region_runs.h"

#include <cstddef>

namespace pimsor::ui {

std::vector<RunRect> regionRuns(const uint32_t* pixels, int width, int height, bool bottomUp,
                                uint32_t key) {
  std::vector<RunRect> runs;
  if (!pixels || width <= 0 || height <= 0) return runs;
  for (int y = 0; y < height; ++y) {
    const int memoryRow = bottomUp ? height - 1 - y : y;
    const uint32_t* row =
        pixels + static_cast<std::size_t>(memoryRow) * static_cast<std::size_t>(width);
    bool inRun = false;
    int runStart = 0;
    for (int x = 0; x < width; ++x) {
      if (row[x] == key) {
        // A key pixel closes the open run, and its own x becomes the run's exclusive right edge.
        if (inRun) runs.push_back({runStart, y, x, y + 1});
        inRun = false;
      } else if (!inRun) {
        inRun = true;
        runStart = x;
      }
    }
    // A run still open at the row's end closes at width.
    if (inRun) runs.push_back({runStart, y, width, y + 1});
  }
  return runs;
}

}  // namespace pimsor::ui
