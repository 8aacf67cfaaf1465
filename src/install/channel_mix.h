#pragma once
// mixColours at weight 100 for one channel value (0 to 255), in integers.
#include <cstdint>

namespace pimsor {

// The double expression a*155/255 + b*100/255 cut toward zero equals
// (155a + 100b) / 255 rounded down for every pair of channel values, which
// is a + floor(100 (b - a) / 255). Adding 255 to b - a keeps it unsigned, and
// e * 51401 >> 17 is floor(100 e / 255) for every e up to 510. Written with
// 16-bit values and a high-half product, so the compiler mixes eight or more
// channels per instruction. The tests compare it with mixColours on all
// 65536 pairs.
constexpr uint16_t mixChannel100(uint16_t a, uint16_t b) {
  const auto e = static_cast<uint16_t>(b + 255 - a);
  const auto high = static_cast<uint16_t>((static_cast<uint32_t>(e) * 51401u) >> 16);
  return static_cast<uint16_t>(a + (high >> 1) - 100);
}

}  // namespace pimsor
