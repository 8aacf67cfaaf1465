// The downloader's bookkeeping, step by step, with rates and times passed
// in: the first cut, when a range in flight is relieved and how (a part,
// a race, or nothing), the endgame of whole downloads over connections of
// given rates, a failed try given back, a count that never goes back,
// workers without a connection, a stop during a retry pause; and the
// stall rule of a request.
#include "net/download_ledger.h"

#include <gtest/gtest.h>

#include <random>

#include "net/stall_watch.h"

namespace pimsor::net {
namespace {

using namespace std::chrono_literals;
using Kind = DownloadLedger::Next::Kind;
using Clock = DownloadLedger::Clock;

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * kKiB;
const Clock::time_point t0 = Clock::time_point() + 1h;
const std::vector<std::chrono::milliseconds> kPauses{500ms, 1000ms, 2000ms};

std::string text(const ByteRange& r) {
  return std::to_string(r.first) + "-" + std::to_string(r.last);
}
int64_t length(const ByteRange& r) {
  return r.last - r.first + 1;
}

// Reads the rest of a range as a worker does, starting with `readable`,
// the ledger telling where it ends.
void readAll(DownloadLedger& ledger, int worker, Clock::time_point now = t0,
             int64_t readable = kReadSize) {
  while (readable > 0) readable = ledger.received(worker, readable, now).readable;
  ledger.written(worker);
}

// Bytes at `rate` a second: one at `from` (the first byte), then a tenth of
// a second's worth every 100 ms until `to`.
void feed(DownloadLedger& ledger, int worker, double rate, Clock::time_point from,
          Clock::time_point to) {
  ledger.received(worker, 1, from);
  for (auto now = from + 100ms; now <= to; now += 100ms)
    ledger.received(worker, int64_t(rate / 10), now);
}

TEST(DownloadLedger, FirstCutSpreadsTheFileOverEveryWorker) {
  struct Case {
    int64_t size;
    int workers;
    bool ranged;
    size_t ranges;
    int64_t shortest, longest;
  };
  const Case cases[] = {
      {1, 12, true, 1, 1, 1},                            // one byte
      {3 * kMiB, 12, true, 12, 256 * kKiB, 256 * kKiB},  // every worker starts
      {6 * kMiB + 5, 12, true, 12, 524288, 524289},      // the rest spread
      {100 * kMiB, 12, true, 50, 2 * kMiB, 2 * kMiB},    // never above 2 MiB
      {500 * kKiB, 12, true, 7, 73142, 73143},           // never below 64 KiB
      {24 * kMiB + 1, 12, true, 13, 1935832, 1935833},   // no 1-byte tail
      {40 * kKiB, 12, true, 1, 40 * kKiB, 40 * kKiB},    // smaller than 64 KiB
      {5 * kMiB, 1, true, 3, 1747626, 1747627},          // one worker
      {5 * kMiB, 12, false, 1, 5 * kMiB, 5 * kMiB},      // a server without ranges
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " over " + std::to_string(c.workers));
    DownloadLedger ledger(c.size, c.workers, kPauses, {}, c.ranged);
    std::vector<ByteRange> given;
    for (int w = 0; given.size() < c.ranges + 1; w = (w + 1) % c.workers) {
      auto next = ledger.take(w, t0);
      if (next.kind != Kind::fetch) break;
      given.push_back(next.range);
      if (int(given.size()) >= c.workers) readAll(ledger, w);  // frees it to take again
    }
    ASSERT_EQ(given.size(), c.ranges);
    int64_t next = 0;
    for (const auto& range : given) {
      EXPECT_EQ(range.first, next);
      EXPECT_GE(length(range), c.shortest);
      EXPECT_LE(length(range), c.longest);
      next = range.last + 1;
    }
    EXPECT_EQ(next, c.size);
  }
}

// Connections of given rates, simulated in steps of 5 ms: a request's
// first byte comes `latency` after it is asked, then bytes at the
// connection's rate, never more than the ledger lets it read. Every byte
// kept is marked, so a byte written twice or never shows.
struct Simulation {
  int64_t size;
  std::vector<double> rates;  // bytes a second, one per worker
  Clock::duration latency = 20ms;

  struct Outcome {
    double seconds = 0;  // until the file was complete
    int races = 0;
    int64_t delivered = 0;  // bytes the connections brought, dropped ones too
    bool once = true;       // every byte written exactly once
  };

  Outcome run(DownloadLedger& ledger) const {
    const int n = int(rates.size());
    const auto step = 5ms;
    std::vector<Clock::time_point> ready(size_t(n), Clock::time_point::max());
    std::vector<int64_t> at(size_t(n), 0), readable(size_t(n), 0);
    std::vector<bool> busy(size_t(n), false), gone(size_t(n), false);
    std::vector<double> owed(size_t(n), 0);
    std::vector<uint8_t> marks(size_t(size), 0);
    Outcome out;
    auto start = [&](int w, Clock::time_point now) {
      auto next = ledger.take(w, now);
      if (next.kind == Kind::end) gone[size_t(w)] = true;
      if (next.kind != Kind::fetch) return;
      if (next.race) ++out.races;
      busy[size_t(w)] = true;
      at[size_t(w)] = next.range.first;
      ready[size_t(w)] = now + latency;
      owed[size_t(w)] = 0;
      readable[size_t(w)] = std::min(kReadSize, length(next.range));
    };
    for (int w = 0; w < n; ++w) start(w, t0);
    for (auto now = t0; now < t0 + 600s && !ledger.complete(); now += step) {
      for (int w = 0; w < n; ++w) {
        if (gone[size_t(w)]) continue;
        if (!busy[size_t(w)]) {
          start(w, now);
          continue;
        }
        if (now < ready[size_t(w)]) continue;
        owed[size_t(w)] += rates[size_t(w)] * std::chrono::duration<double>(step).count();
        int64_t& left = readable[size_t(w)];
        while (owed[size_t(w)] >= 1 && left > 0) {
          int64_t count = std::min<int64_t>(int64_t(owed[size_t(w)]), left);
          auto arrival = ledger.received(w, count, now);
          out.delivered += count;
          for (int64_t b = at[size_t(w)] + arrival.dropped; b < at[size_t(w)] + count; ++b)
            ++marks[size_t(b)];
          at[size_t(w)] += count;
          owed[size_t(w)] -= double(count);
          left = arrival.readable;
        }
        if (left == 0) {
          ledger.written(w);
          busy[size_t(w)] = false;
        }
      }
      out.seconds = std::chrono::duration<double>(now + step - t0).count();
    }
    for (uint8_t mark : marks) out.once = out.once && mark == 1;
    return out;
  }
};

// The endgame over whole downloads: connections that end early relieve the
// others, by parts and, behind a connection that crawls, by a race, so the
// file ends about when the connections' capacity allows, with few bytes
// brought twice; and where the connections are fast next to a request's
// first byte nothing is relieved.
TEST(DownloadLedger, TheEndgameEndsWithTheCapacityOfTheConnections) {
  const double k768 = 768 * kKiB;
  struct Case {
    std::string what;
    int64_t size;
    std::vector<double> rates;
    Clock::duration latency;
    double mostSeconds;
    bool races;
    int64_t mostDelivered;
  };
  std::vector<double> even(12, k768);
  std::vector<double> oneCrawls = even;
  oneCrawls[1] = k768 / 50;
  std::vector<double> uneven = even;
  for (size_t w = 0; w < uneven.size(); ++w) uneven[w] = k768 * (0.5 + 0.1 * double(w));
  const Case cases[] = {
      // 24 MiB at 12 x 768 KiB/s take 2.67 s.
      {"twelve alike", 24 * kMiB, even, 20ms, 2.67 * 1.05, false, 24 * kMiB},
      {"one at 1/50 of the others", 24 * kMiB, oneCrawls, 20ms, 2.67 * 1.3, true,
       24 * kMiB + 64 * kKiB},
      {"rates from half to 1.6 times", 24 * kMiB, uneven, 20ms, 2.67 * 1.15, false, 24 * kMiB},
      {"fast next to the first byte", 13 * kMiB, std::vector<double>(12, 200.0 * kMiB), 300ms, 0.5,
       false, 13 * kMiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Simulation sim{c.size, c.rates, c.latency};
    DownloadLedger ledger(c.size, int(c.rates.size()), kPauses, c.latency);
    auto out = sim.run(ledger);
    EXPECT_TRUE(ledger.complete());
    EXPECT_TRUE(out.once);
    EXPECT_LE(out.seconds, c.mostSeconds);
    EXPECT_EQ(out.races > 0, c.races);
    EXPECT_LE(out.delivered, c.mostDelivered);
    EXPECT_EQ(ledger.receivedBytes(), c.size);
  }
}

// One idle worker's choice, with two holders behind it. Their rates and
// the first-byte time decide: a part sized so that both end together, a
// race, or nothing.
TEST(DownloadLedger, ARangeInFlightIsRelievedOnlyWhereThatEndsItSooner) {
  struct Case {
    std::string what;
    double holder, other;  // bytes a second
    Clock::duration latency, elapsed;
    Kind kind;
    bool race;
    int64_t leastPart, mostPart;  // of a part taken
  };
  const double k = kKiB;
  const Case cases[] = {
      {"no rate measured yet", 768 * k, 768 * k, 20ms, 100ms, Kind::wait, false, 0, 0},
      // 1015 KiB left: half of it, less what the first byte costs.
      {"alike: about half of what is left", 768 * k, 768 * k, 20ms, 1000ms, Kind::fetch, false,
       490 * kKiB, 510 * kKiB},
      {"slower holder: most of it", 192 * k, 768 * k, 20ms, 1000ms, Kind::fetch, false, 1210 * kKiB,
       1240 * kKiB},
      {"ends before a new request's first byte", 4096 * k, 4096 * k, 1000ms, 1300ms, Kind::wait,
       false, 0, 0},
      {"crawling, little left, over 2 s: a race", 15 * k, 768 * k, 20ms, 110000ms, Kind::fetch,
       true, 0, 0},
      {"crawling, little left, under 2 s", 15 * k, 768 * k, 20ms, 112500ms, Kind::wait, false, 0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Worker 0 holds the first third at `holder`; worker 2 brought the
    // second at once and is idle; worker 1 has brought most of the last at
    // `other` over the last 1.5 s.
    DownloadLedger ledger(5 * kMiB, 3, kPauses, c.latency);
    auto held = ledger.take(0, t0).range;
    ledger.take(2, t0);
    readAll(ledger, 2, t0 + c.latency);
    const auto now = t0 + c.elapsed;
    const auto otherFrom = std::max(t0, now - 1500ms);
    ledger.take(1, otherFrom);
    feed(ledger, 0, c.holder, t0 + c.latency, now);
    feed(ledger, 1, c.other, otherFrom + c.latency, now);
    auto next = ledger.take(2, now);
    ASSERT_EQ(next.kind, c.kind);
    if (c.kind != Kind::fetch) continue;
    EXPECT_EQ(next.race, c.race);
    EXPECT_EQ(next.range.last, held.last);
    if (c.race) {
      EXPECT_LT(length(next.range), kMinRangeSize);
      continue;
    }
    EXPECT_GE(length(next.range), c.leastPart);
    EXPECT_LE(length(next.range), c.mostPart);
  }
}

// A race: the racer drops what the holder has and the holder stops once
// the racer has passed what it may be reading; each byte is counted once.
// A holder that finishes first leaves the racer nothing to write; a holder
// that fails leaves it the rest.
TEST(DownloadLedger, ARacerDropsWhatTheHolderHasAndTheHolderStopsWhereItPassed) {
  auto crawling = [](DownloadLedger& ledger) {
    // Worker 0 crawls at 15 KiB/s through 192 KiB and has 42 KiB left;
    // worker 1 brought the other 192 KiB over the last 2 s.
    ledger.take(0, t0);
    ledger.take(1, t0 + 8s);
    auto now = t0;
    for (int i = 0; i < 100; ++i) {
      now += 100ms;
      ledger.received(0, 1536, now);
      if (i >= 80) ledger.received(1, 9830, now);
    }
    ledger.received(1, 8, now);
    ledger.written(1);
    return now;
  };
  const int64_t holderAt = 100 * 1536;
  {
    SCOPED_TRACE("the racer passes");
    DownloadLedger ledger(384 * kKiB, 2, kPauses, 20ms);
    auto now = crawling(ledger);
    auto race = ledger.take(1, now);
    ASSERT_TRUE(race.race);
    EXPECT_EQ(race.range.first, holderAt);
    EXPECT_EQ(race.range.last, 192 * kKiB - 1);
    // The holder reads little at a time (a tenth of a second of its rate).
    auto step = ledger.received(0, 1000, now);
    EXPECT_LE(step.readable, 2 * kKiB);
    const int64_t holderEnd = holderAt + 1000 + step.readable;
    // The racer's first bytes are the holder's: dropped, until it passes.
    auto first = ledger.received(1, 1000, now);
    EXPECT_EQ(first.dropped, 1000);
    auto passing = ledger.received(1, 16 * kKiB, now + 10ms);
    EXPECT_EQ(passing.dropped, holderEnd - (holderAt + 1000));
    // The holder may only finish its read under way.
    EXPECT_EQ(ledger.received(0, step.readable, now + 10ms).readable, 0);
    ledger.written(0);
    readAll(ledger, 1, now + 20ms, passing.readable);
    EXPECT_TRUE(ledger.complete());
    EXPECT_EQ(ledger.receivedBytes(), 384 * kKiB);
  }
  {
    SCOPED_TRACE("the holder finishes first");
    DownloadLedger ledger(384 * kKiB, 2, kPauses, 20ms);
    auto now = crawling(ledger);
    ASSERT_TRUE(ledger.take(1, now).race);
    readAll(ledger, 0, now, 1536);
    auto late = ledger.received(1, 1000, now);
    EXPECT_EQ(late.dropped, 1000);
    EXPECT_EQ(late.readable, 0);
    ledger.written(1);
    EXPECT_TRUE(ledger.complete());
    EXPECT_EQ(ledger.receivedBytes(), 384 * kKiB);
  }
  {
    SCOPED_TRACE("the holder fails");
    DownloadLedger ledger(384 * kKiB, 2, kPauses, 20ms);
    auto now = crawling(ledger);
    auto race = ledger.take(1, now);
    ledger.received(1, 1000, now);
    auto failed = ledger.failTry(0, now);
    EXPECT_EQ(text(failed.range), "0-" + std::to_string(holderAt + 999));
    readAll(ledger, 1, now, race.range.last - holderAt - 999);  // from where it stands
    auto again = ledger.take(0, now + 1s);
    ASSERT_EQ(again.kind, Kind::fetch);
    EXPECT_EQ(text(again.range), "0-" + std::to_string(holderAt + 999));
    readAll(ledger, 0, now + 1s);
    EXPECT_TRUE(ledger.complete());
  }
  {
    SCOPED_TRACE("the racer fails");
    DownloadLedger ledger(384 * kKiB, 2, kPauses, 20ms);
    auto now = crawling(ledger);
    ASSERT_TRUE(ledger.take(1, now).race);
    EXPECT_FALSE(ledger.failTry(1, now).last);
    EXPECT_EQ(ledger.state(), DownloadLedger::State::running);
    readAll(ledger, 0, now, 1536);
    EXPECT_TRUE(ledger.complete());
  }
}

TEST(DownloadLedger, AFailedTryIsGivenBackAfterItsPauseUntilItsLastTry) {
  DownloadLedger ledger(100 * kKiB, 1, kPauses);
  auto first = ledger.take(0, t0);
  ASSERT_EQ(first.kind, Kind::fetch);
  ledger.received(0, 5000, t0);
  Clock::time_point now = t0;
  for (int tryNumber = 1; tryNumber <= 4; ++tryNumber) {
    SCOPED_TRACE("try " + std::to_string(tryNumber));
    const int64_t before = ledger.receivedBytes();
    auto failed = ledger.failTry(0, now);
    EXPECT_EQ(text(failed.range), "0-102399");
    EXPECT_EQ(failed.tryNumber, tryNumber);
    EXPECT_EQ(failed.tries, 4);
    // The count shown stays where it was: the next try catches up first.
    EXPECT_EQ(ledger.receivedBytes(), before);
    if (tryNumber == 4) {
      EXPECT_TRUE(failed.last);
      EXPECT_EQ(ledger.state(), DownloadLedger::State::failed);
      EXPECT_EQ(ledger.take(0, now).kind, Kind::end);
      break;
    }
    EXPECT_FALSE(failed.last);
    auto early = ledger.take(0, now);
    ASSERT_EQ(early.kind, Kind::wait);
    EXPECT_EQ(early.until - now, kPauses[size_t(tryNumber - 1)]);
    now = early.until;
    auto again = ledger.take(0, now);
    ASSERT_EQ(again.kind, Kind::fetch);
    EXPECT_EQ(again.tryNumber, tryNumber + 1);
    EXPECT_EQ(text(again.range), "0-102399");
    // Bytes fetched again count once the try passes where the count was.
    ledger.received(0, before, now);
    EXPECT_EQ(ledger.receivedBytes(), before);
    ledger.received(0, 1, now);
    EXPECT_EQ(ledger.receivedBytes(), before + 1);
  }
}

// Twelve workers, random reads, reliefs, failures and give-backs: the
// count shown never passes the size, never goes back, and ends at the size.
TEST(DownloadLedger, TheCountShownNeverPassesTheSizeNorGoesBack) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int64_t size = int64_t(random() % (8 * kMiB)) + 1;
    DownloadLedger ledger(size, 12, {0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms}, 10ms);
    std::vector<int64_t> readable(12, 0);
    std::vector<bool> gone(12, false);
    auto now = t0;
    int64_t shown = 0;
    for (int step = 0; step < 400000 && !ledger.complete(); ++step) {
      now += 1ms;
      int w = int(random() % 12);
      if (gone[size_t(w)]) continue;
      if (readable[size_t(w)] == 0) {
        auto next = ledger.take(w, now);
        if (next.kind == Kind::end) gone[size_t(w)] = true;
        if (next.kind == Kind::fetch) readable[size_t(w)] = std::min(kReadSize, length(next.range));
        continue;
      }
      if (random() % 200 == 0) {
        ledger.failTry(w, now);
        readable[size_t(w)] = 0;
        continue;
      }
      readable[size_t(w)] =
          ledger.received(w, 1 + int64_t(random()) % readable[size_t(w)], now).readable;
      ASSERT_LE(ledger.receivedBytes(), size);
      ASSERT_GE(ledger.receivedBytes(), shown);
      shown = ledger.receivedBytes();
      if (readable[size_t(w)] == 0) ledger.written(w);
    }
    ASSERT_TRUE(ledger.complete());
    EXPECT_EQ(ledger.receivedBytes(), size);
  }
}

TEST(DownloadLedger, WorkersWithoutAConnectionLeaveTheWorkToTheRest) {
  {
    SCOPED_TRACE("eleven cannot connect, one does all the work");
    DownloadLedger ledger(6 * kMiB, 12, kPauses);
    ASSERT_EQ(ledger.take(0, t0).kind, Kind::fetch);
    for (int w = 1; w < 12; ++w) {
      ASSERT_EQ(ledger.take(w, t0).kind, Kind::fetch);
      ledger.leave(w);
    }
    EXPECT_EQ(ledger.state(), DownloadLedger::State::running);
    EXPECT_EQ(ledger.receivedBytes(), 0);
    int ranges = 1;
    readAll(ledger, 0);
    for (auto next = ledger.take(0, t0); next.kind == Kind::fetch; next = ledger.take(0, t0)) {
      readAll(ledger, 0);
      ++ranges;
    }
    EXPECT_EQ(ranges, 12);
    EXPECT_TRUE(ledger.complete());
    EXPECT_EQ(ledger.receivedBytes(), 6 * kMiB);
  }
  {
    SCOPED_TRACE("nobody can connect");
    DownloadLedger ledger(6 * kMiB, 2, kPauses);
    ledger.take(0, t0);
    ledger.leave(0);
    EXPECT_EQ(ledger.state(), DownloadLedger::State::running);
    ledger.take(1, t0);
    ledger.leave(1);
    EXPECT_EQ(ledger.state(), DownloadLedger::State::failed);
  }
}

TEST(DownloadLedger, AStopDuringARetryPauseEndsEveryWorker) {
  DownloadLedger ledger(6 * kMiB, 2, kPauses);
  ledger.take(0, t0);
  ledger.take(1, t0);
  ledger.failTry(0, t0);
  EXPECT_EQ(ledger.take(0, t0).kind, Kind::fetch);  // the next range meanwhile
  ledger.failTry(0, t0);
  ledger.stop();
  EXPECT_EQ(ledger.state(), DownloadLedger::State::stopped);
  EXPECT_EQ(ledger.take(0, t0).kind, Kind::end);
  ledger.giveBack(1);  // its try was cut short
  EXPECT_EQ(ledger.take(1, t0).kind, Kind::end);
  EXPECT_FALSE(ledger.pause());
  EXPECT_FALSE(ledger.resume());
  ledger.fail();  // a stop stays a stop
  EXPECT_EQ(ledger.state(), DownloadLedger::State::stopped);
}

TEST(DownloadLedger, APausedJobGivesOutNothingUntilResumed) {
  DownloadLedger ledger(6 * kMiB, 2, kPauses);
  EXPECT_TRUE(ledger.pause());
  auto next = ledger.take(0, t0);
  EXPECT_EQ(next.kind, Kind::wait);
  EXPECT_EQ(next.until, Clock::time_point::max());
  EXPECT_TRUE(ledger.resume());
  EXPECT_EQ(ledger.take(0, t0).kind, Kind::fetch);
}

// A request stalls when fewer than lowSpeedBytes arrive within idleMs of
// its start or of the last time the minimum was reached: silence and a
// drip alike, never a steady trickle at the minimum.
TEST(StallWatch, FewerThanTheMinimumWithinTheSpanIsAStall) {
  struct Case {
    std::string what;
    int64_t perSecond;            // bytes arriving at each whole second
    std::optional<int> stallsAt;  // seconds after the start
  };
  const Case cases[] = {
      {"silence", 0, 20},
      {"a drip of 10 bytes a second", 10, 20},
      {"50 bytes a second: 1000 in 20 s", 50, 20},
      {"60 bytes a second: 1080 by second 18", 60, std::nullopt},
      {"plenty", 100000, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StallWatch watch(Timeouts{10000, 20000, 1024});
    watch.restart(t0);
    std::optional<int> stalled;
    for (int second = 1; second <= 120 && !stalled; ++second) {
      auto now = t0 + std::chrono::seconds(second);
      if (watch.stalled(now)) stalled = second;
      if (c.perSecond) watch.received(c.perSecond, now);
    }
    EXPECT_EQ(stalled, c.stallsAt);
  }
}

}  // namespace
}  // namespace pimsor::net
