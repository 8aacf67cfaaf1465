#include "form/scaling.h"

namespace pimsor::form {

Box scaleBox(const Box& design, Point parentOrigin, int dpi) {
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
    const Point parent = c.parent < 0 ? Point{} : origins[static_cast<size_t>(c.parent)];
    origins.push_back({parent.x + c.x, parent.y + c.y});
    boxes.push_back(scaleBox({c.x, c.y, c.width, c.height}, parent, dpi));
  }
  return boxes;
}

Box scaledWindow(const WindowDesign& design, int dpi) {
  return {0, 0, scale(design.width, dpi), scale(design.height, dpi)};
}

}  // namespace pimsor::form
