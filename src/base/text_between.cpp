/*
 * Finds markers and the text between them in GBK text, using 1-based positions where 0 means not
 * found. textBetween first turns the quote token in each marker into '"'. It then finds the first
 * marker from start, finds the second from just past the first, and returns the bytes in between.
 */
#include "base/text_between.h"

namespace pimsor {
namespace {

// "#" followed by 引号 in GBK.
constexpr std::string_view kQuoteToken = "#\xD2\xFD\xBA\xC5";

std::string unquote(std::string_view marker) {
  std::string out;
  out.reserve(marker.size());
  size_t i = 0;
  while (i < marker.size()) {
    if (marker.substr(i, kQuoteToken.size()) == kQuoteToken) {
      out += '"';
      i += kQuoteToken.size();
    } else {
      out += marker[i++];
    }
  }
  return out;
}

bool isLead(unsigned char c) { return c >= 0x80; }

unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Compares byte by byte; a trail byte is never folded, so two different
// Chinese characters whose trail bytes differ only in ASCII case stay apart.
bool matchesAt(std::string_view text, size_t at, std::string_view marker, bool matchCase) {
  // findMarker keeps at below text.size(), so this subtraction cannot wrap.
  if (text.size() - at < marker.size()) return false;
  bool trail = false;
  for (size_t i = 0; i < marker.size(); ++i) {
    auto a = static_cast<unsigned char>(text[at + i]);
    auto b = static_cast<unsigned char>(marker[i]);
    bool equal = (matchCase || trail) ? a == b : fold(a) == fold(b);
    if (!equal) return false;
    trail = !trail && isLead(b);
  }
  return true;
}

}  // namespace

int findMarker(std::string_view text, std::string_view marker, int start, bool matchCase) {
  // A start of 0 or 1 both mean the first byte. A start past the end gives 0, which is checked
  // before an empty marker gives 1.
  size_t from = start <= 1 ? 0 : static_cast<size_t>(start) - 1;
  if (from >= text.size()) return 0;
  if (marker.empty()) return 1;
  for (size_t at = from; at < text.size();) {
    if (matchesAt(text, at, marker, matchCase)) return static_cast<int>(at) + 1;
    // Steps over a whole double-byte character, so a match never begins on a trail byte.
    at += isLead(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return 0;
}

Text textBetween(std::string_view text, std::string_view before, std::string_view after,
                 int start, bool matchCase) {
  std::string b = unquote(before);
  std::string a = unquote(after);
  int p1 = findMarker(text, b, start, matchCase);
  if (p1 == 0) return {};
  p1 += static_cast<int>(b.size());
  int p2 = findMarker(text, a, p1, matchCase);
  if (p2 == 0 || p2 <= p1) return {};
  return Text(text.substr(static_cast<size_t>(p1) - 1, static_cast<size_t>(p2 - p1)));
}

}  // namespace pimsor
