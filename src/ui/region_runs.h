#pragma once
// Turning a colour-keyed picture into the rectangles of a window region.
#include <cstdint>
#include <vector>

namespace pimsor::ui {

struct RunRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const RunRect&) const = default;
};

// One rectangle per horizontal run of pixels that differ from `key`, row
// by row from the top, each one pixel high. `pixels` holds width × height
// 32-bit values; with `bottomUp` the first row in memory is the bottom one
// (as GetDIBits delivers it). Pixels compare as whole 32-bit values.
std::vector<RunRect> regionRuns(const uint32_t* pixels, int width, int height, bool bottomUp,
                                uint32_t key);

}  // namespace pimsor::ui
