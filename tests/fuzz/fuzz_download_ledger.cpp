// The downloader's bookkeeping driven by arbitrary steps: workers take
// parts, answers come exact, short or whole, bytes arrive in any amounts
// at any times (stalls, crawls, races, reliefs), claims are committed or
// lost, tries end, parts are given back, workers leave, the job is paused,
// resumed or stopped. After every step the ledger's invariants hold: the
// written spans are disjoint and inside the file, their sum is the
// progress shown and never goes back, complete() holds exactly when they
// cover the file, and claims lie outside the written spans and each other.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/download_ledger.h"

using namespace pimsor::net;

namespace {

void check(const DownloadLedger& ledger, int64_t& shown) {
  int64_t sum = 0, end = -1;
  const auto spans = ledger.writtenSpans();
  for (const Span& s : spans) {
    if (s.first <= end || s.first >= s.end || s.end > ledger.size()) std::abort();
    sum += s.length();
    end = s.end;
  }
  if (sum != ledger.writtenBytes() || sum < shown) std::abort();
  shown = sum;
  const bool covers = spans.size() == 1 && spans[0].first == 0 && spans[0].end == ledger.size();
  if (ledger.complete() != covers) std::abort();
  auto claims = ledger.claims();
  std::sort(claims.begin(), claims.end(),
            [](const Span& a, const Span& b) { return a.first < b.first; });
  for (size_t i = 0; i < claims.size(); ++i) {
    if (claims[i].first >= claims[i].end || claims[i].first < 0 || claims[i].end > ledger.size())
      std::abort();
    if (i > 0 && claims[i].first < claims[i - 1].end) std::abort();
    for (const Span& s : spans)
      if (claims[i].first < s.end && s.first < claims[i].end) std::abort();
  }
}

struct Reader {
  size_t at = 0;
  const uint8_t* data;
  size_t size;
  bool more() const { return at < size; }
  uint32_t next() { return at < size ? data[at++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{0, data, size};
  if (size < 3) return 0;
  // Sizes from 1 byte to a few MiB, 1 to 6 workers.
  const int64_t fileSize = 1 + int64_t(in.next()) * int64_t(in.next() + 1) * 97;
  const int workers = 1 + int(in.next() % 6);
  const bool ranged = fileSize > 1 && (fileSize % 7 != 0);
  DownloadLedger ledger(fileSize, workers,
                        {std::chrono::milliseconds(500), std::chrono::milliseconds(1000),
                         std::chrono::milliseconds(2000)},
                        std::chrono::milliseconds(20), ranged);
  auto now = DownloadLedger::Clock::time_point() + std::chrono::hours(1);
  std::vector<bool> busy(size_t(workers), false);
  std::vector<int64_t> readable(size_t(workers), 0);
  int64_t shown = 0;
  while (in.more()) {
    const uint32_t op = in.next();
    const int w = int(in.next() % uint32_t(workers));
    now += std::chrono::milliseconds(int(in.next()) * 10);
    switch (op % 10) {
      case 0:
      case 1:
        if (!busy[size_t(w)]) {
          auto next = ledger.take(w, now);
          if (next.kind == DownloadLedger::Next::Kind::fetch) {
            if (next.range.first > next.range.last || next.range.last >= fileSize) std::abort();
            busy[size_t(w)] = true;
            const uint32_t how = in.next() % 8;
            const auto answer = how == 0   ? DownloadLedger::Answer::shorter
                                : how == 1 ? DownloadLedger::Answer::whole
                                           : DownloadLedger::Answer::exact;
            const int64_t length = next.range.last - next.range.first + 1;
            const int64_t last = next.range.first + int64_t(in.next() * 613) % length;
            readable[size_t(w)] = ledger.answered(w, answer, last, now);
          }
        }
        break;
      case 2:
      case 3:
      case 4:
        if (busy[size_t(w)] && readable[size_t(w)] > 0) {
          const int64_t count = 1 + int64_t(in.next() * 131) % readable[size_t(w)];
          auto arrival = ledger.received(w, count, now);
          for (const Span& piece : arrival.pieces)
            if (piece.first < arrival.at || piece.end > arrival.at + count) std::abort();
          readable[size_t(w)] = arrival.readable;
          if (in.next() % 8 != 0) ledger.committed(w);
        }
        break;
      case 5:
        if (busy[size_t(w)]) {
          ledger.committed(w);
          ledger.endTry(w, now);
          busy[size_t(w)] = false;
        }
        break;
      case 6:
        if (busy[size_t(w)] && in.next() % 4 == 0) {
          ledger.giveBack(w);
          busy[size_t(w)] = false;
        } else if (!busy[size_t(w)] && in.next() % 8 == 0) {
          ledger.leave(w);
        }
        break;
      case 7:
        if (in.next() % 2)
          ledger.pause();
        else
          ledger.resume();
        break;
      case 8:
        if (in.next() % 16 == 0) ledger.stop();
        break;
      default:
        ledger.rate(w, now);
        break;
    }
    check(ledger, shown);
  }
  return 0;
}
