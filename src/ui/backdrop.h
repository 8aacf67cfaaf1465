#pragma once
// The frosted picture of the main window behind the status overlay.
#include <cstdint>
#include <vector>

#include "base/text.h"

namespace pimsor::ui {

// Mixes colour b into a: `weight` is b's share out of 255. Computed per
// channel in double precision and cut toward zero.
uint32_t mixColours(uint32_t a, uint32_t b, int weight);

// Four passes over the picture, columns outermost; every pixel starts from
// its captured colour and takes in each of its neighbours in turn, seeing
// the neighbours already blurred in this pass. Returns the new picture,
// row by row (0x00BBGGRR).
std::vector<uint32_t> blurCapture(const std::vector<std::vector<uint32_t>>& captured, int width,
                                  int height);

// A 24-bit BMP file of a picture given row by row.
Bytes encodeBmp24(const std::vector<uint32_t>& pixels, int width, int height);

}  // namespace pimsor::ui
