#pragma once
// Fitting a picture into a box while keeping its proportions.

namespace pimsor::ui {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Shrinks (iw, ih) to fit inside (w, h): first to the box's width, then,
// if still too tall, to its height. Never enlarges. Results truncate.
Size fitSize(double iw, double ih, double w, double h);

// Offset that centres `inner` inside `outer`, truncated toward zero.
int centreOffset(int outer, int inner);

}  // namespace pimsor::ui
