// The downloader's bookkeeping, step by step, with rates and times passed
// in: the first cut, whole downloads over simulated connections whose
// answers stall, crawl, break off or come short (time, bytes sent and the
// outcome checked), a racer that never passes its holder, a 200 to a later
// range, workers without a connection, a stop during a retry pause; and
// the stall rule of a request.
#include "net/download_ledger.h"

#include <gtest/gtest.h>

#include <functional>

#include "net/stall_watch.h"

namespace pimsor::net {
namespace {

using namespace std::chrono_literals;
using Kind = DownloadLedger::Next::Kind;
using Answer = DownloadLedger::Answer;
using Clock = DownloadLedger::Clock;

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * kKiB;
const Clock::time_point t0 = Clock::time_point() + 1h;
const std::vector<std::chrono::milliseconds> kPauses{500ms, 1000ms, 2000ms};

int64_t length(const ByteRange& r) {
  return r.last - r.first + 1;
}

// The written spans are disjoint and ordered, their sum is the progress
// shown, and the file is complete exactly when they cover it.
void expectSound(const DownloadLedger& ledger) {
  int64_t sum = 0, end = -1;
  const auto spans = ledger.writtenSpans();
  for (const Span& span : spans) {
    ASSERT_GT(span.first, end);  // merged: never touching either
    ASSERT_LT(span.first, span.end);
    ASSERT_LE(span.end, ledger.size());
    sum += span.length();
    end = span.end;
  }
  ASSERT_EQ(sum, ledger.writtenBytes());
  ASSERT_EQ(ledger.complete(), spans.size() == 1 && (spans[0] == Span{0, ledger.size()}));
}

// Reads the rest of a part as a worker does, committing each read.
void readAll(DownloadLedger& ledger, int worker, Clock::time_point now = t0) {
  auto next = ledger.answered(worker, Answer::exact, 0, now);
  while (next > 0) {
    next = ledger.received(worker, next, now).readable;
    ledger.committed(worker);
  }
  ledger.endTry(worker, now);
}

TEST(DownloadLedger, FirstCutSpreadsTheFileOverEveryWorker) {
  struct Case {
    int64_t size;
    int workers;
    bool ranged;
    size_t parts;               // the probe's included
    int64_t shortest, longest;  // of the rest
  };
  const Case cases[] = {
      {1, 12, true, 1, 1, 1},                            // one byte
      {40 * kKiB, 12, true, 1, 40 * kKiB, 40 * kKiB},    // smaller than 64 KiB
      {3 * kMiB, 12, true, 12, 256 * kKiB, 256 * kKiB},  // every worker starts
      {6 * kMiB + 5, 12, true, 12, 524288, 524289},      // the rest spread
      {100 * kMiB, 12, true, 50, 2 * kMiB, 2 * kMiB},    // never above 2 MiB
      {500 * kKiB, 12, true, 7, 73142, 73143},           // never below 64 KiB
      {24 * kMiB + 1, 12, true, 13, 1935832, 1935833},   // no 1-byte tail
      {5 * kMiB, 1, true, 3, 1747626, 1747627},          // one worker
      {5 * kMiB, 12, false, 1, 5 * kMiB, 5 * kMiB},      // a server without ranges: one part
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " over " + std::to_string(c.workers));
    DownloadLedger ledger(c.size, c.workers, kPauses, {}, c.ranged);
    std::vector<ByteRange> given;
    for (int w = 0;; w = (w + 1) % c.workers) {
      auto next = ledger.take(w, t0);
      if (next.kind != Kind::fetch) break;
      given.push_back(next.range);
      readAll(ledger, w);  // frees it to take again
    }
    ASSERT_EQ(given.size(), c.parts);
    int64_t next = 0;
    for (const auto& range : given) {
      EXPECT_EQ(range.first, next);
      EXPECT_GE(length(range), c.shortest);
      EXPECT_LE(length(range), c.longest);
      next = range.last + 1;
    }
    EXPECT_EQ(next, c.size);
    EXPECT_TRUE(ledger.complete());
  }
}

// How a server answers one request: its rate, and where its answer
// crawls, falls silent or ends. Offsets are of the file.
struct Behaviour {
  double rate = 768 * kKiB;
  int64_t slowFrom = -1;
  double slowRate = 0;
  int64_t stallAt = -1;    // silent from here on
  int64_t endsAfter = -1;  // the answer breaks off after this many bytes of its body
  int64_t cappedAt = -1;   // a 206 of at most this many bytes
};
// `asked`, and the number of this request among all (from 1).
using Server = std::function<Behaviour(const ByteRange& asked, int number)>;

// Workers over connections of a server, simulated in steps of 5 ms: a
// request's first byte comes 20 ms after it is asked, then bytes at its
// rate, never more than the ledger lets it read; an answer silent for the
// receive limit (20 s) breaks off. Every byte written is marked, so a byte
// written twice or never shows, and the invariants are checked each step.
struct Simulation {
  int64_t size;
  int workers = 12;
  Server server;
  Clock::duration latency = 20ms;
  Clock::duration receiveLimit = 20s;

  struct Outcome {
    double seconds = 0;  // until the file was complete, or the job failed
    bool complete = false;
    int requests = 0;
    std::vector<ByteRange> asked;  // every request's range
    int64_t sent = 0;              // bytes the server sent, dropped ones too
    bool once = true;              // every byte written exactly once
  };

  Outcome run() const {
    DownloadLedger ledger(size, workers, kPauses, latency);
    struct Worker {
      bool busy = false, gone = false;
      Behaviour how;
      ByteRange asked;
      int64_t at = 0, readable = 0, body = 0;
      Clock::time_point ready, lastByte;
      double owed = 0;
    };
    std::vector<Worker> ws(static_cast<size_t>(workers));
    std::vector<uint8_t> marks(size_t(size), 0);
    Outcome out;
    auto start = [&](int w, Clock::time_point now) {
      auto next = ledger.take(w, now);
      Worker& k = ws[size_t(w)];
      if (next.kind == Kind::end) k.gone = true;
      if (next.kind != Kind::fetch) return;
      ++out.requests;
      out.asked.push_back(next.range);
      k = {};
      k.busy = true;
      k.asked = next.range;
      k.how = server(next.range, out.requests);
      k.at = next.range.first;
      k.ready = k.lastByte = now + latency;
      const bool capped = k.how.cappedAt > 0 && k.how.cappedAt < length(next.range);
      k.readable =
          ledger.answered(w, capped ? Answer::shorter : Answer::exact,
                          capped ? next.range.first + k.how.cappedAt - 1 : next.range.last, now);
    };
    auto end = [&](int w, Clock::time_point now) {
      ledger.endTry(w, now);
      ws[size_t(w)].busy = false;
    };
    const auto step = 5ms;
    auto now = t0;
    for (; now < t0 + 600s && !ledger.complete() && !ledger.halted(); now += step) {
      for (int w = 0; w < workers; ++w) {
        Worker& k = ws[size_t(w)];
        if (k.gone) continue;
        if (!k.busy) {
          start(w, now);
          continue;
        }
        if (now < k.ready) continue;
        if (now - k.lastByte >= receiveLimit) {
          end(w, now);
          continue;
        }
        const bool slow = k.how.slowFrom >= 0 && k.at >= k.how.slowFrom;
        k.owed +=
            (slow ? k.how.slowRate : k.how.rate) * std::chrono::duration<double>(step).count();
        while (k.readable > 0 && k.owed >= 1) {
          int64_t count = std::min(int64_t(k.owed), k.readable);
          if (k.how.stallAt >= 0) count = std::min(count, k.how.stallAt - k.at);
          if (!slow && k.how.slowFrom > k.at) count = std::min(count, k.how.slowFrom - k.at);
          if (k.how.endsAfter >= 0) count = std::min(count, k.how.endsAfter - k.body);
          if (k.how.cappedAt >= 0) count = std::min(count, k.how.cappedAt - k.body);
          if (count <= 0) break;
          auto arrival = ledger.received(w, count, now);
          for (const Span& piece : arrival.pieces)
            for (int64_t b = piece.first; b < piece.end; ++b) ++marks[size_t(b)];
          ledger.committed(w);
          expectSound(ledger);
          out.sent += count;
          k.at += count;
          k.body += count;
          k.owed -= double(count);
          k.lastByte = now;
          k.readable = arrival.readable;
          if (k.how.slowFrom >= 0 && k.at >= k.how.slowFrom && !slow) break;
        }
        const bool over = k.body == k.how.endsAfter || k.body == k.how.cappedAt;
        if (k.readable == 0 || over) end(w, now);
      }
    }
    out.seconds = std::chrono::duration<double>(now - t0).count();
    out.complete = ledger.complete();
    // Never twice; and, once complete, every byte.
    for (uint8_t mark : marks) out.once = out.once && mark <= 1 && (mark == 1 || !out.complete);
    return out;
  }
};

Behaviour alike(const ByteRange&, int) {
  return {};
}

// The first answer that reaches `at` does `what` there; later ones are
// served as usual.
Server once(int64_t at, std::function<void(Behaviour&)> what) {
  auto hit = std::make_shared<bool>(false);
  return [=](const ByteRange& asked, int) {
    Behaviour how;
    if (!*hit && asked.first <= at && at <= asked.last) {
      *hit = true;
      what(how);
    }
    return how;
  };
}

// Every answer alike.
Server every(Behaviour how) {
  return [how](const ByteRange&, int) { return how; };
}

// Whole downloads over 12 connections, a row for each way a server's
// answers go wrong: the file completes with every byte written once, for
// at most 1.1 times its size in bytes sent, within the row's bound on the
// time the same file takes with every connection alike.
TEST(DownloadLedger, AnswersThatStallCrawlOrEndEarlyStillBringTheFileInTime) {
  constexpr int64_t six = 6 * kMiB, big = 24 * kMiB;
  auto stallOnceAt = [](int64_t at) { return once(at, [at](Behaviour& b) { b.stallAt = at; }); };
  // The part that ends last is the one holding the file's last byte.
  auto lastPart = [](int64_t from, double rate) {
    return once(big - 1, [=](Behaviour& b) {
      b.slowFrom = big - from;
      b.slowRate = rate;
    });
  };
  struct Case {
    const char* what;
    int64_t size;
    Server server;
    double times, plusSeconds;  // the bound: times the usual time, plus seconds
  };
  const Case cases[] = {
      // Stalled 16 to 64 KiB into its part, it is raced as soon as the
      // others are idle, never after the receive limit.
      {"a stall once in the first part", six, stallOnceAt(32 * kKiB), 1, 1.5},
      {"a stall once in a middle part", six, stallOnceAt(3 * kMiB + 48 * kKiB), 1, 1.5},
      {"a stall once in the last part", six, stallOnceAt(six - 200 * kKiB), 1, 1.5},
      // Late slowdowns in the part that ends last.
      {"2 KiB/s over its last 40 KiB", big, lastPart(40 * kKiB, 2 * kKiB), 1.5, 0},
      {"a stall in its last 40 KiB", big,
       once(big - 1, [](Behaviour& b) { b.stallAt = big - 30 * kKiB; }), 1.5, 0},
      {"8 KiB/s over its last 100 KiB", big, lastPart(100 * kKiB, 8 * kKiB), 1.5, 0},
      // The idle ones share its rest out as soon as no part is left.
      {"one connection crawls at 1/50 from its first request", big,
       [](const ByteRange&, int number) {
         Behaviour how;
         if (number == 2) how.rate /= 50;
         return how;
       },
       1.3, 0},
      // Answers that end early keep what they brought.
      {"every answer cut after 1,000,000 bytes", big, every({.endsAfter = 1000000}), 2, 0},
      {"answers capped at 256 KiB", big, every({.cappedAt = 256 * kKiB}), 2, 0},
  };
  const double usualSix = Simulation{six, 12, alike}.run().seconds;
  const double usualBig = Simulation{big, 12, alike}.run().seconds;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double usual = c.size == six ? usualSix : usualBig;
    auto out = Simulation{c.size, 12, c.server}.run();
    EXPECT_TRUE(out.complete);
    EXPECT_TRUE(out.once);
    EXPECT_LT(out.seconds, c.times * usual + c.plusSeconds) << usual;
    EXPECT_LE(double(out.sent), 1.1 * double(c.size));
  }
}

TEST(DownloadLedger, ARangeThatAlwaysStallsFailsTheJobAfterItsTries) {
  const int64_t size = 6 * kMiB;
  const int64_t part = 3 * kMiB + 100 * kKiB;  // in the seventh part: every answer to it stalls
  Server server = [&](const ByteRange& asked, int) {
    Behaviour how;
    if (asked.first <= part && part <= asked.last) how.stallAt = asked.first + 1024;
    return how;
  };
  auto out = Simulation{size, 12, server}.run();
  EXPECT_FALSE(out.complete);
  int onIt = 0;
  for (const auto& asked : out.asked) onIt += asked.first <= part && part <= asked.last;
  EXPECT_EQ(onIt, 4);  // its tries
  // Within its tries' receive limits plus the pauses.
  EXPECT_LE(out.seconds, 4 * 20 + 3.5);
  EXPECT_TRUE(out.once);
}

TEST(DownloadLedger, ARacerThatNeverPassesItsHolderCountsNothing) {
  // Two parts: the first, whose answer falls silent after 1 KiB, and one
  // that a steady connection brings in 400 ms.
  DownloadLedger ledger(128 * kKiB, 2, kPauses, 20ms);
  ASSERT_EQ(ledger.take(0, t0).range.last, kProbeSize - 1);
  ASSERT_EQ(ledger.take(1, t0).range.first, kProbeSize);
  ledger.answered(0, Answer::exact, kProbeSize - 1, t0);
  ledger.received(0, 1024, t0 + 20ms);
  ledger.committed(0);
  ledger.answered(1, Answer::exact, 128 * kKiB - 1, t0);
  for (int i = 1; i <= 16; ++i) {
    ledger.received(1, 4 * kKiB, t0 + i * 25ms);
    ledger.committed(1);
  }
  ledger.endTry(1, t0 + 400ms);
  // The silent holder is raced at once, from where it stands.
  auto race = ledger.take(1, t0 + 600ms);
  ASSERT_EQ(race.kind, Kind::fetch);
  EXPECT_TRUE(race.race);
  EXPECT_EQ(race.range.first, 1024);
  EXPECT_EQ(race.range.last, kProbeSize - 1);
  ledger.answered(1, Answer::exact, race.range.last, t0 + 600ms);
  // The holder wakes up and ends its part before the racer's first byte.
  for (int64_t left = kProbeSize - 1024; left > 0;) {
    auto arrival = ledger.received(0, std::min(left, kReadSize), t0 + 610ms);
    EXPECT_EQ(arrival.pieces.size(), 1u);
    left -= std::min(left, kReadSize);
    ledger.committed(0);
  }
  EXPECT_EQ(ledger.endTry(0, t0 + 610ms).range.last, -1);
  EXPECT_TRUE(ledger.complete());
  auto late = ledger.received(1, 1024, t0 + 620ms);
  EXPECT_TRUE(late.pieces.empty());
  EXPECT_EQ(late.readable, 0);
  auto ended = ledger.endTry(1, t0 + 620ms);
  EXPECT_FALSE(ended.counted);
  EXPECT_EQ(ledger.writtenBytes(), 128 * kKiB);
  expectSound(ledger);
}

TEST(DownloadLedger, AWholeAnswerToALaterRangeBringsTheFileAndTheOthersStop) {
  DownloadLedger ledger(1 * kMiB, 3, kPauses);
  ledger.take(0, t0);
  ledger.take(1, t0);
  auto third = ledger.take(2, t0);
  ledger.answered(0, Answer::exact, kProbeSize - 1, t0);
  ASSERT_GT(ledger.received(0, 4096, t0).readable, 0);
  ledger.committed(0);
  ledger.answered(1, Answer::exact, 0, t0);
  // The third's server sends the whole file from byte 0.
  int64_t readable = ledger.answered(2, Answer::whole, 1 * kMiB - 1, t0);
  ASSERT_GT(third.range.first, 0);
  EXPECT_EQ(ledger.received(0, 4096, t0).readable, 0);  // the others stop
  ledger.committed(0);
  EXPECT_EQ(ledger.received(1, 4096, t0).readable, 0);
  ledger.committed(1);
  int64_t written = 0;
  while (readable > 0) {
    auto arrival = ledger.received(2, readable, t0);
    for (const Span& piece : arrival.pieces) written += piece.length();
    ledger.committed(2);
    readable = arrival.readable;
    expectSound(ledger);
  }
  EXPECT_TRUE(ledger.complete());
  EXPECT_EQ(written, 1 * kMiB - 4096);  // what the first had written is dropped
  for (int w = 0; w < 3; ++w) EXPECT_EQ(ledger.endTry(w, t0).range.last, -1);
  EXPECT_EQ(ledger.take(0, t0).kind, Kind::end);
}

TEST(DownloadLedger, AFailedTryKeepsWhatItWroteAndTheNextAsksForTheRest) {
  DownloadLedger ledger(1 * kMiB, 1, kPauses);
  auto next = ledger.take(0, t0);
  const ByteRange part = next.range;
  int64_t readable = ledger.answered(0, Answer::exact, part.last, t0);
  // 100 KiB arrive, then the answer breaks: the rest is asked at once.
  for (int64_t got = 0; got < 100 * kKiB; got += readable) {
    readable = std::min(readable, 100 * kKiB - got);
    ledger.received(0, readable, t0);
    ledger.committed(0);
    readable = kReadSize;
  }
  auto ended = ledger.endTry(0, t0);
  EXPECT_FALSE(ended.counted);
  EXPECT_EQ(ended.range.first, part.first + 100 * kKiB);
  next = ledger.take(0, t0);
  EXPECT_EQ(next.range.first, part.first + 100 * kKiB);
  EXPECT_EQ(next.range.last, part.last);
  EXPECT_EQ(next.tryNumber, 1);
  // Tries that bring under 64 KiB count, with their pauses, until the last.
  for (int tryNumber = 1; tryNumber <= 4; ++tryNumber) {
    SCOPED_TRACE(tryNumber);
    ledger.answered(0, Answer::exact, next.range.last, t0);
    ledger.received(0, 1000, t0);
    ledger.committed(0);
    ended = ledger.endTry(0, t0);
    EXPECT_TRUE(ended.counted);
    EXPECT_EQ(ended.tryNumber, tryNumber);
    EXPECT_EQ(ended.last, tryNumber == 4);
    if (ended.last) break;
    EXPECT_EQ(ledger.take(0, t0).kind, Kind::wait);
    next = ledger.take(0, t0 + kPauses[size_t(tryNumber - 1)]);
    ASSERT_EQ(next.kind, Kind::fetch);
    EXPECT_EQ(next.range.first, part.first + 100 * kKiB + tryNumber * 1000);
  }
  EXPECT_EQ(ledger.state(), DownloadLedger::State::failed);
  EXPECT_EQ(ledger.writtenBytes(), 100 * kKiB + 4000);
  expectSound(ledger);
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
    EXPECT_EQ(ledger.writtenBytes(), 0);
    int parts = 1;
    readAll(ledger, 0);
    for (auto next = ledger.take(0, t0); next.kind == Kind::fetch; next = ledger.take(0, t0)) {
      readAll(ledger, 0);
      ++parts;
    }
    EXPECT_EQ(parts, 12);
    EXPECT_TRUE(ledger.complete());
    EXPECT_EQ(ledger.writtenBytes(), 6 * kMiB);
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
  ledger.answered(0, Answer::exact, kProbeSize - 1, t0);
  ledger.endTry(0, t0);                             // brought nothing: counted
  EXPECT_EQ(ledger.take(0, t0).kind, Kind::fetch);  // the next part meanwhile
  ledger.answered(0, Answer::exact, 0, t0);
  ledger.endTry(0, t0);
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
