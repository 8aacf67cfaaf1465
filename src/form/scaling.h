#pragma once
// A window at another DPI than the design's places every control of its
// design table through the one rule here, so a row added to the table
// scales with no further work.
#include <vector>

#include "base/display_scale.h"
#include "form/form.h"

namespace pimsor::form {

struct Point {
  int x = 0, y = 0;
};

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// A control's box in its parent's pixels. Its edges are scaled where they
// lie in the window, not relative to the parent: rounding is monotonic, so
// controls that touch in the design still touch, a gap never closes, and a
// control inside its parent stays inside. `design` is in the parent's
// design units, `parentOrigin` the parent's corner in window design units.
Box scaleBox(const Box& design, Point parentOrigin, int dpi);

// Every control of the table at `dpi`, in its parent's pixels, in table
// order.
std::vector<Box> scaledLayout(const WindowDesign& design, int dpi);
// The window's own size at `dpi`.
Box scaledWindow(const WindowDesign& design, int dpi);

}  // namespace pimsor::form
