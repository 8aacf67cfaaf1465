#pragma once
// Reading the heads of the downloader's HTTP answers: plain functions over
// text, so every rule is checked byte for byte without a server.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pimsor::net {

// What the probe's answer ("Range: bytes=0-") says of the file.
struct ProbeAnswer {
  enum class Kind {
    ranges,   // 206 with the size as its Content-Range total: ranges may be asked
    whole,    // 200 with a Content-Length, or a 206 whose total is "*": one answer brings all
    empty,    // the file has no bytes (416 of "*/0", or 200 of length 0)
    unsized,  // a total of "*" and the range asked filled: more may follow
    refused,  // no size to go by; `why` says what was wrong
  } kind = Kind::refused;
  // Plain decimal digits, however many: a number beyond 64 bits reads as
  // the largest one, so that a size limit refuses it at once.
  int64_t size = 0;
  std::string sizeText;  // as the server wrote it
  // ranges: the last byte the answer brings (from byte 0), so that its
  // connection can carry the first range.
  int64_t last = -1;
  std::string why;
};
// `askedLast`: the last byte the probe asked for; below 0 for the end.
ProbeAnswer readProbe(std::string_view head, int64_t askedLast = -1);

// The status of the final answer in a head; 0 when it has none.
int answerStatus(std::string_view head);

// What a ranged answer brings of the range asked for. Anything but these,
// an error page of the right length included, must never reach the file.
struct RangeAnswer {
  enum class Kind {
    exact,    // 206 with a Content-Range of that range (total unknown or the size),
              // or 200 when the range is the whole file
    shorter,  // 206 from the first byte asked, ending at `last` before the range does
    whole,    // 200 with the whole file, to a range that is not the whole file
    refused,
  } kind = Kind::refused;
  int64_t last = -1;  // exact, shorter: the last byte it brings
  std::string why;    // refused
};
RangeAnswer readRangeAnswer(std::string_view head, int64_t first, int64_t last, int64_t totalSize);

}  // namespace pimsor::net
