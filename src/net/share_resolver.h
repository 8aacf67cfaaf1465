#pragma once
// Turns a cloud-drive share link and its access code into the shared
// file's direct download address, speaking the share service's web
// interface as a browser would.
#include <functional>
#include <initializer_list>
#include <string_view>

#include "base/text.h"
#include "net/optional_arg.h"

namespace pimsor {

// Returns "错误!" (GBK) when the link or the unlock fails in a way seen
// here, otherwise the service's message (empty when it sent none). The
// out-parameters are written only once the share page (fileName to
// shareTime) and the download answer (downloadAddress) were reached; an
// empty downloadAddress means failure. `abandoned`, when given, is asked
// before each of the five requests: true gives up at once ("错误!"). Each
// failure is written to the failure log, without the code or a cookie.
Text resolveShareLink(const Text& shareLink, const Text& accessCode, InOut<Text> fileName = {},
                      InOut<Text> fileSize = {}, InOut<Text> sharer = {},
                      InOut<Text> shareTime = {}, InOut<Text> downloadAddress = {},
                      const std::function<bool()>& abandoned = {});

Text textAfterLast(std::string_view text, std::string_view marker);  // case-sensitive
Text textBefore(std::string_view text, std::string_view marker);     // case-sensitive
Text utf8ToAnsi(std::string_view text);  // to GBK; missing characters become "?"

struct Replacement {
  std::string_view find;
  std::string_view with;
};
// Applies the pairs in turn, each from the 1-based byte position `start`
// (default 1) and at most `count` times (all when omitted); the text before
// `start` stays as it is.
Text replaceMany(std::string_view text, In<int> count, In<int> start, bool caseSensitive,
                 std::initializer_list<Replacement> pairs);

namespace net {

// application/x-www-form-urlencoded, byte by byte: letters, digits and
// "*-._" stay, a blank becomes "+", everything else "%XX".
Text formEncode(std::string_view value);

Text shareBase();  // "http://" + the deployment's share host + "/"

}  // namespace net
}  // namespace pimsor
