#pragma once
// mixColours at weight 100 for one channel value (0 to 255), in integers.
#include <cstdint>

namespace pimsor::ui {

// The double expression a*155/255 + b*100/255 cut toward zero equals
// (155a + 100b) / 255 rounded down for every pair of channel values, that is
// a + floor(100 (b - a) / 255). With e = b - a + 278 (23 to 533), the high
// half of e * 25698 is floor(100 (b - a) / 255) + 109 for every pair. So a
// mix is a subtraction, a high-half product and two additions on 16-bit
// values, which the compiler does for eight or more channels at once. The
// tests compare it with mixColours on all 65536 pairs.
constexpr uint16_t kMixOffset = 278, kMixFactor = 25698, kMixExcess = 109;

constexpr uint16_t mixHigh(uint16_t e) {
  return static_cast<uint16_t>((static_cast<uint32_t>(e) * kMixFactor) >> 16);
}

constexpr uint16_t mixChannel100(uint16_t a, uint16_t b) {
  return static_cast<uint16_t>(a + mixHigh(static_cast<uint16_t>(b + kMixOffset - a)) - kMixExcess);
}

}  // namespace pimsor::ui
