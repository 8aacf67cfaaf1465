/*
 * Reads the header text of the downloader's HTTP answers and decides what each one says about the
 * file. lastAnswer finds the final status line and the header lines after it. field looks up one
 * header among those lines, and number and size turn digit text into byte counts. readProbe sorts
 * the answer to the opening probe into a ProbeAnswer kind, and readRangeAnswer checks a later
 * ranged answer against the range that was asked for. Every step works on string_views into the
 * caller's head, so the head must outlive each Head and ContentRange built from it.
 */
#include "net/downloader_answer.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/text.h"

namespace pimsor::net {
namespace {

// A parsed answer: its three-digit status, and a view of the text that follows its status line.
struct Head {
  int status = 0;
  std::string_view fields;  // the header lines after the status line
};

// ASCII-only case folding: "content-range: x" starts with "Content-Range", while bytes above 'Z'
// must match exactly.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

// After redirects or interim answers a head holds several answers; the
// last status line starts the one that matters.
std::optional<Head> lastAnswer(std::string_view head) {
  // Holds the offset of the latest line that begins with "HTTP/". The scan runs to the end so that
  // a later answer always wins.
  size_t start = std::string_view::npos;
  for (size_t pos = 0; pos < head.size();) {
    if (startsWithNoCase(head.substr(pos), "HTTP/")) start = pos;
    size_t end = head.find('\n', pos);
    // A final line with no newline is still tested, because the prefix check comes before this
    // break.
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = head.substr(start);
  size_t lineEnd = rest.find('\n');
  std::string_view statusLine = rest.substr(0, lineEnd);
  size_t space = statusLine.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // Takes the three characters after the first space: "HTTP/1.1 206 Partial" gives "206".
  std::string_view code = statusLine.substr(space + 1, 3);
  Head h;
  auto [p, ec] = std::from_chars(code.data(), code.data() + code.size(), h.status);
  // All three characters must be digits, so "20" at the line's end or "2x6" gives no answer.
  if (ec != std::errc() || p != code.data() + 3) return std::nullopt;
  h.fields = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
  return h;
}

// The first field of that name; header names ignore case.
std::optional<std::string_view> field(const Head& head, std::string_view name) {
  std::string_view rest = head.fields;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // A blank line ends the head, so nothing after it is read as a header.
    if (trim(line, kLineBlanks).empty()) break;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // Comparing the trimmed name's length first keeps "Content-Lengthx: 1" from matching
    // "Content-Length".
    if (trim(line.substr(0, colon), kLineBlanks).size() == name.size() &&
        startsWithNoCase(line, name))
      return trim(line.substr(colon + 1), kLineBlanks);
  }
  return std::nullopt;
}

// Plain decimal digits only: a sign, a space inside or a missing number is
// no size at all.
std::optional<int64_t> number(std::string_view text) {
  int64_t value = 0;
  // from_chars would accept a leading '-', so the first byte must be a digit.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "12 3" is refused. A value beyond int64 fails with
  // result_out_of_range.
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Yields 0 when no line parses as a status line.
int answerStatus(std::string_view head) {
  auto answer = lastAnswer(head);
  return answer ? answer->status : 0;
}

namespace {

// Digits only, as `number` takes them, but a number too large for 64 bits
// saturates instead of failing.
std::optional<int64_t> size(std::string_view text) {
  // The digits-only test comes first, so the only way number can fail afterwards is overflow. For
  // example, twenty nines saturate to INT64_MAX.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  if (auto value = number(text)) return value;
  return std::numeric_limits<int64_t>::max();
}

struct ContentRange {
  std::string_view first, last, total;
};

// "bytes FIRST-LAST/TOTAL", its three parts unread.
std::optional<ContentRange> contentRange(const Head& answer) {
  auto range = field(answer, "Content-Range");
  if (!range || !startsWithNoCase(*range, "bytes ")) return std::nullopt;
  // Skips the six bytes of "bytes ". "bytes 0-99/1000" splits into "0", "99" and "1000".
  std::string_view bounds = trim(range->substr(6), kLineBlanks);
  size_t dash = bounds.find('-');
  size_t slash = bounds.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
    return std::nullopt;
  return ContentRange{bounds.substr(0, dash), bounds.substr(dash + 1, slash - dash - 1),
                      bounds.substr(slash + 1)};
}

ProbeAnswer refused(std::string why) {
  ProbeAnswer probe;
  probe.why = std::move(why);
  return probe;
}

ProbeAnswer sized(ProbeAnswer::Kind kind, std::string_view text) {
  ProbeAnswer probe;
  // Dereferences size(text) unchecked, so every caller first makes sure the text is plain digits.
  probe.size = *size(text);
  probe.sizeText = std::string(text);
  // A size of zero becomes empty, whatever kind was asked for.
  probe.kind = probe.size == 0 ? ProbeAnswer::Kind::empty : kind;
  return probe;
}

ProbeAnswer readPartial(const Head& answer, int64_t askedLast) {
  auto range = contentRange(answer);
  if (!range) return refused("status 206 without a usable Content-Range");
  auto first = number(range->first);
  auto last = number(range->last);
  // The probe asks from byte 0, so any other first byte, or an end before the start, is refused.
  if (!first || !last || *first != 0 || *last < *first)
    return refused("status 206, not the range asked for");
  if (range->total == "*") {
    // The server filled exactly the range asked and gave no total, so the file may go on. This
    // counts as unsized, not as a size.
    if (*last == askedLast) {
      ProbeAnswer probe = refused("total *, the range asked filled");
      probe.kind = ProbeAnswer::Kind::unsized;
      return probe;
    }
    // No size but the answer's own: it is the file.
    auto length = field(answer, "Content-Length");
    if (length && size(*length) != *last + 1)
      return refused("Content-Length against Content-Range");
    return sized(ProbeAnswer::Kind::whole, std::to_string(*last + 1));
  }
  if (!size(range->total)) return refused("status 206 without a usable Content-Range");
  ProbeAnswer probe = sized(ProbeAnswer::Kind::ranges, range->total);
  // "bytes 0-1000/1000" is refused. A saturated total is exempt, so a size limit can refuse it
  // later.
  if (*last >= probe.size && probe.size < std::numeric_limits<int64_t>::max())
    return refused("Content-Range beyond its total");
  probe.last = *last;
  return probe;
}

}  // namespace

ProbeAnswer readProbe(std::string_view head, int64_t askedLast) {
  auto answer = lastAnswer(head);
  if (!answer) return refused("no status");
  if (answer->status == 206) return readPartial(*answer, askedLast);
  if (answer->status == 200) {
    auto length = field(*answer, "Content-Length");
    if (!length || !size(*length)) return refused("no usable Content-Length");
    return sized(ProbeAnswer::Kind::whole, *length);
  }
  if (answer->status == 416) {
    auto range = field(*answer, "Content-Range");
    if (range && startsWithNoCase(*range, "bytes ") && trim(range->substr(6), kLineBlanks) == "*/0")
      return sized(ProbeAnswer::Kind::empty, "0");
  }
  return refused("status " + std::to_string(answer->status));
}

RangeAnswer readRangeAnswer(std::string_view head, int64_t first, int64_t last, int64_t totalSize) {
  RangeAnswer result;
  auto answer = lastAnswer(head);
  if (!answer) {
    result.why = "no status";
    return result;
  }
  // Read once, and used both to check a 200 and to cross-check a 206.
  auto length = field(*answer, "Content-Length");
  if (answer->status == 200) {
    // A 200 without a Content-Length is accepted. One whose length differs from totalSize is
    // refused.
    if (length && size(*length) != totalSize) {
      result.why = "status 200 with another length than the file's";
      return result;
    }
    // Exact only when the range asked for was the whole file.
    const bool all = first == 0 && last == totalSize - 1;
    result.kind = all ? RangeAnswer::Kind::exact : RangeAnswer::Kind::whole;
    result.last = totalSize - 1;
    return result;
  }
  if (answer->status != 206) {
    result.why = "status " + std::to_string(answer->status);
    return result;
  }
  auto range = contentRange(*answer);
  // Without a parsable Content-Range, both bounds stay empty and the check below refuses the
  // answer.
  auto from = range ? number(range->first) : std::nullopt;
  auto to = range ? number(range->last) : std::nullopt;
  // A Content-Length that disagrees with the Content-Range is an answer
  // that cannot be trusted for either.
  if (!from || !to || *from != first || *to < *from || *to > last ||
      (range->total != "*" && number(range->total) != totalSize) ||
      (length && size(*length) != *to - *from + 1)) {
    // Refused when the start differs from `first`, the end passes `last`, the total is neither "*"
    // nor totalSize, or Content-Length is not to-from+1.
    result.why = "status 206, not the range asked for";
    return result;
  }
  // Example: asked 100-199, answered "bytes 100-149/1000" with Content-Length 50, so shorter with
  // last 149.
  result.kind = *to == last ? RangeAnswer::Kind::exact : RangeAnswer::Kind::shorter;
  result.last = *to;
  return result;
}

}  // namespace pimsor::net
