/*
 * Turns design-unit boxes into pixels at a DPI and picks a window's scale and place on a monitor.
 * scaledLayout tracks each control's window-absolute design corner for scaleBox, and placeWindow
 * lowers the DPI until the size fits, then clamps the corner.
 */
#include "form/scaling.h"

#include <algorithm>

namespace pimsor::form {

Box scaleBox(const Box& design, Point parentOrigin, int dpi) {
  // A box's size is the difference of its two scaled edges, never a scaled width.
  const int left = parentOrigin.x + design.x, top = parentOrigin.y + design.y;
  const int scaledLeft = scale(left, dpi), scaledTop = scale(top, dpi);
  return {scaledLeft - scale(parentOrigin.x, dpi), scaledTop - scale(parentOrigin.y, dpi),
          scale(left + design.width, dpi) - scaledLeft,
          scale(top + design.height, dpi) - scaledTop};
}

std::vector<Box> scaledLayout(const WindowDesign& design, int dpi) {
  std::vector<Point> origins;
  std::vector<Box> boxes;
  for (const ControlDesign& c : design.controls) {
    // A parent must come before its children in the table; a negative parent is the window itself,
    // at 0,0.
    const Point parent = c.parent < 0 ? Point{} : origins[static_cast<size_t>(c.parent)];
    origins.push_back({parent.x + c.x, parent.y + c.y});
    boxes.push_back(scaleBox({c.x, c.y, c.width, c.height}, parent, dpi));
  }
  return boxes;
}

Box scaledWindow(const WindowDesign& design, int dpi) {
  return {0, 0, scale(design.width, dpi), scale(design.height, dpi)};
}

namespace {

// The start of a span of `length` inside [start, start + room): `wanted`
// where it fits, the nearest place that does otherwise, `start` when none.
int fitInside(int wanted, int length, int start, int room) {
  // With wanted 900, length 300, start 0 and room 1000, the result is 700; with length 1200 it is
  // -200, raised to 0.
  return std::max(start, std::min(wanted, start + room - length));
}

}  // namespace

Placement placeWindow(const Box& workArea, int monitorDpi, int designWidth, int designHeight,
                      std::optional<Point> wantedCorner) {
  auto fits = [&](int dpi) {
    return scale(designWidth, dpi) <= workArea.width && scale(designHeight, dpi) <= workArea.height;
  };
  // The search starts at the monitor's DPI, or kDesignDpi if that is higher, and the loop stops at
  // kDesignDpi even when that size does not fit.
  int dpi = std::max(monitorDpi, kDesignDpi);
  while (dpi > kDesignDpi && !fits(dpi)) --dpi;
  const int width = scale(designWidth, dpi), height = scale(designHeight, dpi);
  const Point corner = wantedCorner.value_or(Point{workArea.x + (workArea.width - width) / 2,
                                                   workArea.y + (workArea.height - height) / 2});
  return {dpi,
          {fitInside(corner.x, width, workArea.x, workArea.width),
           fitInside(corner.y, height, workArea.y, workArea.height), width, height}};
}

}  // namespace pimsor::form
