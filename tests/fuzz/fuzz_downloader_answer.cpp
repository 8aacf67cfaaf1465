// The downloader's answer heads: what the probe learns and whether a ranged
// answer carries the block asked for. The first three bytes choose the
// block and the file size; the rest is the head.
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

  // A whole answer (200) stands only for the whole file.
  bool partial = head.find("206") != std::string_view::npos;
  if (pimsor::net::answersBlock(head, first, last, total) && !partial &&
      (first != 0 || last != total - 1))
    std::abort();
  return 0;
}
