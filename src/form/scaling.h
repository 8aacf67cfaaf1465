#pragma once
// A window at another DPI than the design's places every control of its
// design table through the one rule here, so a row added to the table
// scales with no further work.
#include <optional>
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

// Where the window goes on a monitor, and at which scale.
struct Placement {
  int dpi = kDesignDpi;  // the scale its layout uses, as a DPI: 144 is 150 %
  Box window;            // in screen pixels
  bool operator==(const Placement&) const = default;
};

// The window of `designWidth` x `designHeight` design units on a monitor
// of `monitorDpi` whose work area (the screen less the taskbar, in screen
// pixels) is `workArea`. It takes the monitor's scale where that fits, else
// the largest that does, but never less than 100 %: the design's texts and
// pictures are not made for less. Its rectangle lies inside the work area:
// centred there, or as near `wantedCorner` (its top-left corner, as where a
// moved window was dropped) as fits. A window too large for the work area
// even at 100 % starts at the work area's top-left corner, which shows the
// logo and the menu.
Placement placeWindow(const Box& workArea, int monitorDpi, int designWidth, int designHeight,
                      std::optional<Point> wantedCorner = std::nullopt);

}  // namespace pimsor::form
