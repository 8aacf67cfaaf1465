#pragma once
// Decoding of the "\u" escapes a web service puts in its JSON messages.
#include <string_view>

#include "base/text.h"

namespace pimsor {

// Takes the text as the body of a single-quoted script string literal
// (backslash escapes such as "\/", "\"" and "\\" resolved) and then applies
// the script language's unescape() ("%uXXXX" and "%XX"); "\u" escapes go
// through the same path. Pure decoding: no script is ever run. Apostrophes
// and CRLF pairs survive unchanged. A text that would not form a valid
// literal (a lone line break, a trailing backslash, a malformed escape)
// comes back as it was.
Text unescapeScriptText(std::string_view text);

}  // namespace pimsor
