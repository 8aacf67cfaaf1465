#pragma once
// A Gaussian blur for systems whose GDI+ lacks the blur effect, with the
// same meaning of the radius: the reach of the kernel in pixels.
#include <cstdint>
#include <vector>

namespace pimsor::ui {

// Weights for offsets -n..n, n = ceil(radius), summing to 1; the standard
// deviation is radius / 3 so that the kernel fades out at its reach.
// A radius below one half gives the single weight 1 (no blur).
std::vector<float> blurKernel(float radius);

// Blurs width × height premultiplied ARGB pixels (0xAARRGGBB, rows
// packed, any row order) in place. Pixels beyond the edges count as fully
// transparent, so a shape drawn inside a transparent border gets soft edges.
void blurPremultiplied(uint32_t* pixels, int width, int height, float radius);

}  // namespace pimsor::ui
