#include "install/skin_entry.h"

#include "base/text_between.h"

namespace pimsor {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// 1-based position of the first whole `id` at or after `start`, 0 if none:
// a match followed by a digit is the start of a longer id ("Ahri1" inside
// "Ahri10") and is passed over.
int findWholeId(std::string_view text, std::string_view id, int start) {
  if (id.empty()) return 0;
  for (int at = findMarker(text, id, start, false); at != 0;) {
    size_t after = static_cast<size_t>(at) - 1 + id.size();
    if (after >= text.size() || !isDigit(text[after])) return at;
    // On to the next character: a double-byte one is stepped over whole.
    int step = static_cast<unsigned char>(text[static_cast<size_t>(at) - 1]) >= 0x80 ? 2 : 1;
    at = findMarker(text, id, at + step, false);
  }
  return 0;
}

// The text from `from` up to `to`, both 1-based.
Text cut(std::string_view text, int from, int to) {
  return Text(text.substr(static_cast<size_t>(from) - 1, static_cast<size_t>(to - from)));
}

Text linkOf(std::string_view catalogue, std::string_view id, std::string_view marker) {
  int idAt = findWholeId(catalogue, id, 1);
  if (idAt == 0) return {};
  int linkAt = idAt + static_cast<int>(id.size());
  int markerAt = findMarker(catalogue, marker, linkAt, false);
  return markerAt == 0 ? Text() : cut(catalogue, linkAt, markerAt);
}

// The code follows the first place where the link meets the marker, which
// need not be the entry the link came from when two entries share a link.
Text codeOf(std::string_view catalogue, std::string_view id, const Text& linkAndMarker) {
  int codeAt = findMarker(catalogue, linkAndMarker, 1, false);
  if (codeAt == 0) return {};
  codeAt += static_cast<int>(linkAndMarker.size());
  int closeAt = findWholeId(catalogue, id, codeAt);
  return closeAt == 0 ? Text() : cut(catalogue, codeAt, closeAt);
}

}  // namespace

std::optional<ShareEntry> lookUpSkinEntry(std::string_view catalogue, std::string_view skinId) {
  const Text marker = gbk("访问密码");
  Text link = linkOf(catalogue, skinId, marker);
  if (link.empty()) return std::nullopt;
  Text code = codeOf(catalogue, skinId, link + marker);
  return ShareEntry{std::move(link), std::move(code)};
}

}  // namespace pimsor
