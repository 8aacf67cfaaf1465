#pragma once
// Where a label's text breaks into lines when it is wider than the label.
// Chinese has no spaces and the system's own word break does not break
// between ideographs everywhere alike, so the rule is ours: a break may
// fall between any two Chinese characters, best just after Chinese
// punctuation, never inside a run of ASCII (a file name stays whole) and
// never before closing punctuation.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pimsor::form {

// The width of a piece of text in the font it is drawn in.
using MeasureText = std::function<int(std::u16string_view)>;

// `text` in lines no wider than `width` where a break can make them so.
// Its own line breaks ("\n" or "\r\n") are kept; spaces at a break are
// dropped. Only a piece that cannot break and is wider than a whole line
// is cut where it must be.
std::vector<std::u16string> breakLines(std::u16string_view text, int width,
                                       const MeasureText& measure);

}  // namespace pimsor::form
