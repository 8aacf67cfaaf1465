#include "form/line_break.h"

#include <algorithm>

namespace pimsor::form {

namespace {

bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

bool isSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\x3000';
}

// Letters, digits, dots and the like: a run of them is one word.
bool isAsciiWord(char16_t c) {
  return c > u' ' && c < 0x7F;
}

bool isClosing(char16_t c) {
  return std::u16string_view(u"，。！？：；、）》」』〕】”’…,.!?:;)]}%").find(c) !=
         std::u16string_view::npos;
}

bool isOpening(char16_t c) {
  return std::u16string_view(u"（《「『〔【“‘([{").find(c) != std::u16string_view::npos;
}

// A line ending just after one of these reads best.
bool endsAClause(char16_t c) {
  return std::u16string_view(u"，。！？：；").find(c) != std::u16string_view::npos;
}

// Whether a line may end just before `p[i]`; `i` starts a character.
bool canBreakBefore(std::u16string_view p, size_t i) {
  const char16_t before = p[i - 1], at = p[i];
  if (isSpace(at)) return false;
  if (isSpace(before)) return true;
  if (isClosing(at) || isOpening(before)) return false;
  return !(isAsciiWord(before) && isAsciiWord(at));
}

std::u16string_view trimEnd(std::u16string_view s) {
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

size_t skipSpaces(std::u16string_view p, size_t i) {
  while (i < p.size() && isSpace(p[i])) ++i;
  return i;
}

size_t nextCharacter(std::u16string_view p, size_t i) {
  ++i;
  if (i < p.size() && isLowSurrogate(p[i]) && isHighSurrogate(p[i - 1])) ++i;
  return i;
}

// The end of the longest line from `start` that fits, for a piece that
// cannot break anywhere it fits: at least one character.
size_t cutWhereItMust(std::u16string_view p, size_t start, int width, const MeasureText& measure) {
  size_t end = nextCharacter(p, start);
  for (size_t next = nextCharacter(p, end); end < p.size(); next = nextCharacter(p, next)) {
    if (measure(p.substr(start, next - start)) > width) break;
    end = next;
  }
  return end;
}

// The end of the line that starts at `start`.
size_t lineEnd(std::u16string_view p, size_t start, int width, const MeasureText& measure,
               bool preferClauses) {
  size_t fits = 0, clauseFits = 0;
  for (size_t i = nextCharacter(p, start); i <= p.size(); i = nextCharacter(p, i)) {
    if (i < p.size() && !canBreakBefore(p, i)) continue;
    if (measure(trimEnd(p.substr(start, i - start))) > width) break;
    fits = i;
    if (endsAClause(p[i - 1])) clauseFits = i;
    if (i == p.size()) break;
  }
  if (fits == 0) return cutWhereItMust(p, start, width, measure);
  if (fits == p.size()) return fits;
  return preferClauses && clauseFits != 0 ? clauseFits : fits;
}

void breakParagraph(std::u16string_view p, int width, const MeasureText& measure,
                    bool preferClauses, std::vector<std::u16string>& lines) {
  if (p.empty() || measure(p) <= width) {
    lines.emplace_back(p);
    return;
  }
  for (size_t start = skipSpaces(p, 0); start < p.size();) {
    const size_t end = lineEnd(p, start, width, measure, preferClauses);
    lines.emplace_back(trimEnd(p.substr(start, end - start)));
    start = skipSpaces(p, end);
  }
}

std::vector<std::u16string> breakAll(std::u16string_view text, int width,
                                     const MeasureText& measure, bool preferClauses) {
  std::vector<std::u16string> lines;
  for (size_t start = 0;;) {
    const size_t newline = text.find(u'\n', start);
    std::u16string_view p = text.substr(start, newline - start);
    if (!p.empty() && p.back() == u'\r') p.remove_suffix(1);
    breakParagraph(p, width, measure, preferClauses, lines);
    if (newline == std::u16string_view::npos) return lines;
    start = newline + 1;
  }
}

}  // namespace

std::vector<std::u16string> breakLines(std::u16string_view text, int width,
                                       const MeasureText& measure) {
  // Ending lines at a clause reads better, but not at the price of a line
  // more in a label that may hold only so many.
  std::vector<std::u16string> clauses = breakAll(text, width, measure, true);
  std::vector<std::u16string> tightest = breakAll(text, width, measure, false);
  return clauses.size() <= tightest.size() ? clauses : tightest;
}

}  // namespace pimsor::form
