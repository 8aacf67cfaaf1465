// The downloader's answer heads: what the probe learns and whether a ranged
// answer carries the block asked for. The first three bytes choose the
// range and the file size; the rest is the head.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/downloader_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int64_t first = data[0], last = first + data[1], total = last + 1 + data[2];
  std::string_view head(reinterpret_cast<const char*>(data + 3), size - 3);

  auto probe = pimsor::net::readProbe(head);
  if (probe.size < 0 || (probe.kind == pimsor::net::ProbeAnswer::Kind::empty && probe.size != 0))
    std::abort();

  // A ranged answer brings nothing outside the range asked but as the
  // whole file, and never the whole file as a 206.
  auto answer = pimsor::net::readRangeAnswer(head, first, last, total);
  using Kind = pimsor::net::RangeAnswer::Kind;
  if ((answer.kind == Kind::exact || answer.kind == Kind::shorter) &&
      (answer.last < first || answer.last > last))
    std::abort();
  if (answer.kind == Kind::shorter && answer.last == last) std::abort();
  if (answer.kind == Kind::whole &&
      (answer.last != total - 1 || pimsor::net::answerStatus(head) != 200))
    std::abort();
  return 0;
}
