/*
 * Shrinks a size into a box, width first; 400×200 into 100×100 gives 100×50.
 */
#include "ui/fit_size.h"

namespace pimsor::ui {

Size fitSize(double iw, double ih, double w, double h) {
  double fw = iw;
  double fh = ih;
  if (iw > w) {
    fw = w;
    fh = ih * w / iw;
  }
  if (fh > h) {
    fw = fw * h / fh;
    fh = h;
  }
  return {static_cast<int>(fw), static_cast<int>(fh)};
}

int centreOffset(int outer, int inner) {
  return (outer - inner) / 2;
}

}  // namespace pimsor::ui
