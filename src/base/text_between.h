#pragma once
#include <string_view>

#include "base/text.h"

namespace pimsor {

// The text between the first `before` found at or after the 1-based byte
// position `start` and the first `after` found behind it; empty when either
// is missing. "#引号" in a marker stands for a double quote. Markers match
// only on character boundaries and, unless `matchCase`, ignore the case of
// ASCII letters.
Text textBetween(std::string_view text, std::string_view before, std::string_view after,
                 int start = 0, bool matchCase = false);

// 1-based position of the first `marker` at or after `start`, 0 if none,
// with the same boundary and case rules.
int findMarker(std::string_view text, std::string_view marker, int start, bool matchCase);

}  // namespace pimsor
