/*
 * Moves bytes between the Windows colour layout and 0xAARRGGBB; toArgb(0x332211, 128) gives
 * 0x80112233.
 */
#include "ui/colour.h"

namespace pimsor::ui {

uint32_t toArgb(uint32_t colour, int opacity) {
  return (static_cast<uint32_t>(opacity & 0xFF) << 24) | swapRedBlue(colour & 0x00FFFFFFu);
}

uint32_t swapRedBlue(uint32_t colour) {
  return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

}  // namespace pimsor::ui
