#pragma once
// Turns a cloud-drive share link and its access code into the shared
// file's direct download address, speaking the share service's web
// interface as a browser would.
#include <functional>
#include <initializer_list>
#include <string_view>

#include "base/text.h"

namespace pimsor {

// What the share page names.
struct SharedFile {
  Text name;
  Text size;
  Text sharer;
  Text time;
};

// Where a resolve stopped.
enum class ShareFailure {
  none,
  abandoned,   // given up on request
  noRedirect,  // the link led to no share node (a wrong link, no network)
  refused,     // the unlock was refused: a wrong code, an expired share
  noSession,   // the unlock set no cookie
  noAddress,   // the service named no download address
};

struct ResolvedShare {
  Text downloadAddress;  // set exactly when `failure` is none
  SharedFile file;       // empty unless the share page was reached
  ShareFailure failure = ShareFailure::none;
  Text serviceMessage;  // the service's own message, decoded; empty when it sent none
  explicit operator bool() const { return failure == ShareFailure::none; }
};

// What went wrong, for a log or a console.
const char* describe(ShareFailure failure);

// `abandoned`, when given, is asked before and after each of the five
// requests and while each waits (from the request's own watch, perhaps on
// another thread): true cuts the request short and gives up at once
// (`ShareFailure::abandoned`). Each request also obeys the drip rule of the
// network limits. Each failure is written to the failure log, without the
// code or a cookie.
ResolvedShare resolveShareLink(const Text& shareLink, const Text& accessCode,
                               const std::function<bool()>& abandoned = {});

Text textAfterLast(std::string_view text, std::string_view marker);  // case-sensitive
Text textBefore(std::string_view text, std::string_view marker);     // case-sensitive

struct Replacement {
  std::string_view find;
  std::string_view with;
};
// Applies the pairs in turn, each from the 1-based byte position `start`
// and at most `count` times (all when negative); the text before `start`
// stays as it is.
Text replaceMany(std::string_view text, int count, int start, bool caseSensitive,
                 std::initializer_list<Replacement> pairs);

namespace net {

// application/x-www-form-urlencoded, byte by byte: letters, digits and
// "*-._" stay, a blank becomes "+", everything else "%XX".
Text formEncode(std::string_view value);

Text shareBase();  // "http://" + the deployment's share host + "/"

}  // namespace net
}  // namespace pimsor
