#pragma once
// Colour values: Windows colours keep red in the lowest byte; GDI+ colours
// and 32-bit DIB pixels are 0xAARRGGBB.
#include <cstdint>

namespace pimsor::ui {

// A Windows colour value with an opacity 0 to 255 as a GDI+ colour.
uint32_t toArgb(uint32_t colour, int opacity);

// Exchanges the lowest and third-lowest bytes: a Windows colour value
// becomes the 0x00RRGGBB order of 32-bit DIB pixels, and back.
uint32_t swapRedBlue(uint32_t colour);

}  // namespace pimsor::ui
