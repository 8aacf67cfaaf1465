// The downloader's bookkeeping, step by step, with the time passed in: the
// first cut, a split in flight, a failed try given back, progress that
// never passes the size, workers without a connection, a stop during a
// retry pause; and the stall rule of a request.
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

// Reads a whole range as a worker does, the ledger telling where it ends.
void readAll(DownloadLedger& ledger, int worker, int64_t length) {
  for (int64_t left = length; left > 0;) left = ledger.received(worker, std::min(left, kReadSize));
  ledger.written(worker);
}

TEST(DownloadLedger, FirstCutGivesEveryWorkerARangeOfAtMostTwoMiB) {
  struct Case {
    int64_t size;
    int workers;
    int64_t rangeSize;
    size_t ranges;
  };
  const Case cases[] = {
      {1, 12, 1, 1},                   // one byte
      {3 * kMiB, 12, 256 * kKiB, 12},  // every worker starts
      {6 * kMiB + 5, 12, 524289, 12},  // the last range is shorter
      {100 * kMiB, 12, 2 * kMiB, 50},  // never above 2 MiB
      {500 * kKiB, 12, 64 * kKiB, 8},  // never below 64 KiB
      {5 * kMiB, 1, 2 * kMiB, 3},      // one worker
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " over " + std::to_string(c.workers));
    DownloadLedger ledger(c.size, c.workers, kPauses);
    std::vector<ByteRange> given;
    for (int w = 0; w < c.workers; ++w) {
      auto next = ledger.take(w, t0);
      if (next.kind != Kind::fetch) break;
      given.push_back(next.range);
    }
    // Workers beyond the ranges split what is in flight or end.
    ASSERT_GE(given.size(), std::min(c.ranges, size_t(c.workers)));
    EXPECT_EQ(given[0].first, 0);
    EXPECT_EQ(given[0].last, std::min(c.rangeSize, c.size) - 1);
    for (size_t i = 1; i < std::min(c.ranges, size_t(c.workers)); ++i)
      EXPECT_EQ(given[i].first, given[i - 1].last + 1);
    EXPECT_EQ(ledger.receivedBytes(), 0);
  }
}

TEST(DownloadLedger, AnIdleWorkerTakesTheFarHalfOfTheLargestRangeInFlight) {
  DownloadLedger ledger(1 * kMiB, 3, kPauses);
  EXPECT_EQ(text(ledger.take(0, t0).range), "0-349525");
  EXPECT_EQ(text(ledger.take(1, t0).range), "349526-699051");
  EXPECT_EQ(text(ledger.take(2, t0).range), "699052-1048575");
  EXPECT_EQ(ledger.received(0, 100000), 249526);
  EXPECT_EQ(ledger.received(1, 300000), 49526);
  readAll(ledger, 2, 349524);
  // Worker 0 has the most left: it keeps what it may be reading now (16
  // KiB) and half of the rest; worker 2 takes the other half.
  auto stolen = ledger.take(2, t0);
  ASSERT_EQ(stolen.kind, Kind::fetch);
  EXPECT_EQ(stolen.tryNumber, 1);
  EXPECT_EQ(text(stolen.range), "232955-349525");
  EXPECT_EQ(ledger.received(0, 16384), 116571);  // its range now ends at 232954
  EXPECT_EQ(ledger.received(0, 116571), 0);
  ledger.written(0);
  // What is left in flight is too small to halve: worker 0 waits, since a
  // range in flight may yet come back, and ends once none is left.
  auto idle = ledger.take(0, t0);
  EXPECT_EQ(idle.kind, Kind::wait);
  EXPECT_EQ(idle.until, Clock::time_point::max());
  readAll(ledger, 1, 49526);
  readAll(ledger, 2, 116571);
  EXPECT_TRUE(ledger.complete());
  EXPECT_EQ(ledger.receivedBytes(), 1 * kMiB);
  for (int w = 0; w < 3; ++w) EXPECT_EQ(ledger.take(w, t0).kind, Kind::end);
}

TEST(DownloadLedger, AFailedTryIsGivenBackAfterItsPauseUntilItsLastTry) {
  DownloadLedger ledger(100 * kKiB, 1, kPauses);
  auto first = ledger.take(0, t0);
  ASSERT_EQ(first.kind, Kind::fetch);
  ledger.received(0, 5000);
  Clock::time_point now = t0;
  for (int tryNumber = 1; tryNumber <= 4; ++tryNumber) {
    SCOPED_TRACE("try " + std::to_string(tryNumber));
    auto failed = ledger.failTry(0, now);
    EXPECT_EQ(text(failed.range), "0-102399");
    EXPECT_EQ(failed.tryNumber, tryNumber);
    EXPECT_EQ(failed.tries, 4);
    EXPECT_EQ(ledger.receivedBytes(), 0);  // the try's bytes are taken back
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
    ledger.received(0, 1000);
  }
}

// Twelve workers, random reads, splits, failures and give-backs: the bytes
// counted never pass the size, and at the end they are the size.
TEST(DownloadLedger, ProgressNeverPassesTheSize) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int64_t size = int64_t(random() % (8 * kMiB)) + 1;
    DownloadLedger ledger(size, 12, {0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms, 0ms});
    std::vector<int64_t> left(12, 0);
    std::vector<bool> gone(12, false);
    for (int step = 0; step < 200000 && !ledger.complete(); ++step) {
      int w = int(random() % 12);
      if (gone[size_t(w)]) continue;
      if (left[size_t(w)] == 0) {
        auto next = ledger.take(w, t0);
        if (next.kind == Kind::end) gone[size_t(w)] = true;
        if (next.kind == Kind::fetch) left[size_t(w)] = next.range.last - next.range.first + 1;
        continue;
      }
      if (random() % 200 == 0) {
        ledger.failTry(w, t0);
        left[size_t(w)] = 0;
        continue;
      }
      left[size_t(w)] =
          ledger.received(w, std::min<int64_t>(left[size_t(w)], 1 + random() % kReadSize));
      ASSERT_LE(ledger.receivedBytes(), size);
      if (left[size_t(w)] == 0) ledger.written(w);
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
    int64_t ranges = 1;
    for (auto next = DownloadLedger::Next{Kind::fetch, {0, 524287}, 1, {}};
         next.kind == Kind::fetch; next = ledger.take(0, t0), ++ranges)
      readAll(ledger, 0, next.range.last - next.range.first + 1);
    EXPECT_EQ(ranges, 13);  // the twelve ranges, then the end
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
  EXPECT_EQ(ledger.take(0, t0).kind, Kind::fetch);  // splits worker 1's range meanwhile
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
