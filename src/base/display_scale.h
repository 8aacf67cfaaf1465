#pragma once
// The program is designed at 96 DPI (100 %). Every length of the design
// reaches the screen through scale(), so there is one rounding rule.
#include <string>

namespace pimsor {

inline constexpr int kDesignDpi = 96;

// A length or coordinate in design units at `dpi`: the nearest pixel,
// halves rounded up.
int scale(int designUnits, int dpi);

// The design picture to draw at `dpi`: the smallest of the 100, 150 and
// 200 % pictures that is at least as large as wanted ("logo.png",
// "logo_150.png", "logo_200.png"), or the 200 % one beyond that. Drawn into
// its box with high-quality filtering.
std::string pictureForDpi(const std::string& name, int dpi);

}  // namespace pimsor
