#include "program/skin_catalogue.h"

#include "base/text_between.h"

namespace pimsor {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDoubleByteLead(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// 0-based offset of the first whole `id` in `text` (ignoring case, on a
// character boundary), npos if none: a match followed by a digit is the
// start of a longer id ("Ahri1" inside "Ahri10") and is passed over.
size_t findWholeId(std::string_view text, std::string_view id) {
  for (int at = findMarker(text, id, 1, false); at != 0;) {
    size_t after = static_cast<size_t>(at) - 1 + id.size();
    if (after >= text.size() || !isDigit(text[after])) return static_cast<size_t>(at) - 1;
    at = findMarker(text, id, at + (isDoubleByteLead(text[static_cast<size_t>(at) - 1]) ? 2 : 1),
                    false);
  }
  return std::string_view::npos;
}

// The id that starts at `at`: letters, then every digit after them; empty
// when no digit follows the letters.
std::string_view idAt(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && isLetter(text[end])) ++end;
  if (end == at || end >= text.size() || !isDigit(text[end])) return {};
  while (end < text.size() && isDigit(text[end])) ++end;
  return text.substr(at, end - at);
}

struct Opening {
  size_t at = std::string_view::npos;
  std::string_view id;
  size_t closeAt = std::string_view::npos;  // in `rest`
};

// The first id in `before` that `rest` closes again; failing that, the
// first id there, with no closing one.
Opening findOpening(std::string_view before, std::string_view rest) {
  Opening firstId;
  for (size_t at = 0; at < before.size(); at += isDoubleByteLead(before[at]) ? 2 : 1) {
    std::string_view id = idAt(before, at);
    if (id.empty()) continue;
    size_t close = findWholeId(rest, id);
    if (close != std::string_view::npos) return {at, id, close};
    if (firstId.id.empty()) firstId = {at, id};
  }
  return firstId;
}

}  // namespace

SkinCatalogue SkinCatalogue::parse(std::string_view text) {
  const Text marker = gbk("访问密码");
  SkinCatalogue catalogue;
  size_t from = 0;  // where the stretch before the next entry begins
  for (;;) {
    int found = findMarker(text, marker, static_cast<int>(from) + 1, false);
    if (found == 0) break;
    const size_t markerAt = static_cast<size_t>(found) - 1, codeAt = markerAt + marker.size();
    int next = findMarker(text, marker, static_cast<int>(codeAt) + 1, false);
    std::string_view rest = text.substr(
        codeAt, next == 0 ? std::string_view::npos : static_cast<size_t>(next) - 1 - codeAt);
    std::string_view before = text.substr(from, markerAt - from);
    Opening opening = findOpening(before, rest);
    from = codeAt;
    if (opening.id.empty()) continue;
    Text link(before.substr(opening.at + opening.id.size()));
    Text code;
    if (opening.closeAt != std::string_view::npos) {
      code = Text(rest.substr(0, opening.closeAt));
      from = codeAt + opening.closeAt + opening.id.size();
    }
    catalogue.entries_.push_back({parseSkinId(opening.id), {std::move(link), std::move(code)}});
  }
  return catalogue;
}

std::optional<ShareEntry> lookUpSkinEntry(const SkinCatalogue& catalogue, const SkinChoice& skin) {
  for (const CatalogueEntry& e : catalogue.entries()) {
    if (e.skin != skin) continue;
    if (e.share.link.empty()) return std::nullopt;
    return e.share;
  }
  return std::nullopt;
}

}  // namespace pimsor
