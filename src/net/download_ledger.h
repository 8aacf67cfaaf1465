#pragma once
// The bookkeeping of one download, apart from its threads and sockets:
// which part of the file goes out next, when a part in flight is worth
// relieving and how, the tries of each part and the pauses between them,
// each connection's rate, and the bytes written. The downloader calls it
// under its job's lock and passes the time in, so every rule here is
// checked without a server or a clock.
//
// A worker reads into a buffer of its own. Each read is offered here
// (received): the bytes of it that no one has written or is writing are
// claimed for that worker, which copies them into the file outside the
// lock and then reports them written (committed). So a byte is written
// once, by whoever brought it first, and counts when it is written.
//
// The file is cut into parts of one length, at most 2 MiB, small enough
// that every worker starts with one, none under 64 KiB unless the file is;
// the probe's answer brings the front of the first. Once no part is left
// to give out, an idle worker relieves a part in flight where that ends it
// sooner. A holder that has brought nothing for 2 s, or nothing for the
// last half second while others bring bytes, is raced: the idle worker
// asks for the holder's whole rest, drops what the holder writes first,
// and once it brings a byte the holder has not, the holder is overtaken
// and stops at once. Otherwise the idle worker takes over the far part of
// the holder that would end last, when its rest at its own rate takes
// longer than a new request's first byte plus that part at the median rate
// (sized so that both end together; the holder stops where the part
// begins). A holder that runs under a quarter of the median rate is judged
// by its last half second, so nearly all its rest goes, and the idle
// workers after it share that out in turn; one with nothing worth a part
// is raced. The median is taken over the rates the connections had while
// they worked: an idle one keeps its last rate for 5 s. A part that has
// failed a try is raced, never split, so its tries bound its requests.
//
// A try is one request. It counts against its part's tries when it ends
// with its part unfinished, or overtaken, having written less than 64 KiB
// of new bytes; a racer its holder stays ahead of never counts. A part
// whose tries are spent fails the job; no more requests go out for a part
// than it has tries left. An unfinished part is asked again from its first
// byte not yet written: at once after a try that brought something, after
// the next pause otherwise.
//
// Invariants, after every call:
// - the written spans are disjoint, ordered, merged, and inside the file;
// - writtenBytes() is the sum of their lengths (the progress shown) and
//   never goes back;
// - complete() holds exactly when they cover the whole file;
// - claims under way lie outside the written spans and outside each other;
// - a part's counted tries never pass its number of tries, and the job has
//   failed when one reaches it with its part unfinished and no request
//   left on it.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "net/ranged_source.h"

namespace pimsor::net {

inline constexpr int64_t kMaxRangeSize = 2097152;
inline constexpr int64_t kMinRangeSize = 65536;
// The most one read asks for.
inline constexpr int64_t kReadSize = 16384;
// What the probe asks for: all of it is kept, as the front of the first
// part, whose rest its worker asks for next.
inline constexpr int64_t kProbeSize = kMinRangeSize;
// A request that writes less than this of new bytes before it ends short
// counts as a try of its part.
inline constexpr int64_t kTryWorth = 65536;

// [first, end) of the file.
struct Span {
  int64_t first = 0;
  int64_t end = 0;
  int64_t length() const { return end - first; }
  friend bool operator==(const Span&, const Span&) = default;
};

class DownloadLedger {
 public:
  using Clock = std::chrono::steady_clock;

  enum class State { running, paused, stopped, failed };

  struct Next {
    enum class Kind { fetch, wait, end } kind = Kind::end;
    ByteRange range{};          // fetch: the bytes to ask for
    int tryNumber = 0;          // fetch: 1 for a part's first try
    Clock::time_point until{};  // wait: when to look again; max() for a change
    bool race = false;          // fetch: a race of a holder's rest
  };

  // How the head of a worker's answer said it will bring what was asked.
  enum class Answer {
    exact,    // the range asked for
    shorter,  // a 206 from the first byte asked, ending sooner
    whole,    // the whole file from byte 0 (a 200 to a range)
  };

  // What became of bytes that arrived for a worker.
  struct Arrival {
    // Their place in the file (from the first byte of this arrival on),
    // and the pieces of them the worker is to write: claimed for it.
    int64_t at = 0;
    std::vector<Span> pieces;
    // How many bytes it may read next; 0 once its part is done, was taken
    // over, or its answer brings nothing more of it.
    int64_t readable = 0;
  };

  struct TryEnd {
    ByteRange range{};  // what was still unwritten of its part; empty (last < first) when none
    int tryNumber = 0;
    int tries = 0;
    bool counted = false;    // it counts against the part's tries
    bool last = false;       // its part's tries are spent: the job has failed
    bool overtaken = false;  // a racer passed it
  };

  // `size` bytes (at least 1) for `workers` workers, numbered from 0. A
  // part is tried once, then once more after each of `retryPauses`.
  // `firstByte`: how long the probe took to bring its first byte. A server
  // that answers ranges gets the cut above; otherwise the file is one part.
  DownloadLedger(int64_t size, int workers, std::vector<std::chrono::milliseconds> retryPauses,
                 Clock::duration firstByte = {}, bool ranged = true);

  // What `worker`, holding nothing, does next: fetch (a part ready, else a
  // relief of one in flight), wait (for a retry pause to end, for the
  // parts in flight to be written, given back or worth relieving, or while
  // paused), or end (nothing is left to do). A worker told to end has left.
  Next take(int worker, Clock::time_point now);
  // The head of the worker's answer arrived; `last` is the last byte that
  // it brings (shorter). Gives how much to read first.
  int64_t answered(int worker, Answer answer, int64_t last, Clock::time_point now);
  // `count` more bytes of the worker's answer arrived at `now`.
  Arrival received(int worker, int64_t count, Clock::time_point now);
  // The worker's claimed pieces are in the file.
  void committed(int worker);
  // The worker's answer is over: it ended (perhaps short), broke off, or
  // the worker stopped reading it because it brought nothing more of its
  // part. Pieces not committed are not written. What is left of its part
  // waits to be asked again, or the job fails when its tries are spent.
  TryEnd endTry(int worker, Clock::time_point now);
  // The worker gives its part back (a stop cut its try short; no try is
  // counted), or leaves for good (it has no connection). The job fails
  // when no worker is left for what remains.
  void giveBack(int worker);
  void leave(int worker);

  void fail();  // the file cannot be written: nothing more to do
  void stop();
  // Pause and resume change only a running job; both say whether they did.
  bool pause();
  bool resume();

  State state() const { return state_; }
  bool halted() const { return state_ == State::stopped || state_ == State::failed; }
  int64_t size() const { return size_; }
  int workers() const { return int(slots_.size()); }
  int64_t writtenBytes() const { return writtenBytes_; }
  // A part that failed a try is being tried again, or waits to be.
  bool retrying() const;
  // A racer passed the worker's request: its end is to be told (endTry)
  // even when the job has ended meanwhile.
  bool overtaken(int worker) const {
    return slots_[size_t(worker)].busy && slots_[size_t(worker)].overtaken;
  }
  bool complete() const {
    return written_.size() == 1 && written_.begin()->first == 0 &&
           written_.begin()->second == size_;
  }
  // The written spans, in order.
  std::vector<Span> writtenSpans() const;
  // Every claim under way.
  std::vector<Span> claims() const;
  // The most tries of a part, and the counted tries of the part the
  // worker's request is for (for the bookkeeping's own checks).
  int tries() const { return int(retryPauses_.size()) + 1; }

  // The worker's rate, in bytes a second: over the last 2 s of its request
  // while it works, the last such rate for 5 s after it stopped; nothing
  // when it has not worked long enough to tell.
  std::optional<double> rate(int worker, Clock::time_point now);

 private:
  static constexpr int kBins = 20;  // of 100 ms: the last 2 s
  struct Meter {
    std::array<int64_t, kBins> bins{};
    int64_t bin = -1;  // the bin of the last arrival, counted in 100 ms from the clock's epoch
  };
  struct Work {
    int counted = 0;     // tries that brought too little
    bool split = false;  // split off a holder that was bringing bytes
  };
  struct Pending {
    Span span;
    int work;
    Clock::time_point ready;
  };
  struct Slot {
    bool busy = false;
    bool gone = false;  // ended or left
    int work = -1;
    int tryNumber = 0;
    int64_t first = 0;      // the first byte asked for
    int64_t next = 0;       // the next byte to arrive
    int64_t end = 0;        // its part ends here (nearer after a relief or when overtaken)
    int64_t answerEnd = 0;  // its answer brings bytes up to here
    int64_t reading = 0;    // the end of the read under way
    int64_t wrote = 0;      // new bytes this request claimed
    std::vector<Span> claims;
    bool overtaken = false;  // a racer passed it: its part is the racer's
    bool countedEarly = false;
    int racing = -1;   // a racer that has not passed its holder: the holder
    int racedBy = -1;  // the holder's racer while it has not passed
    Clock::time_point taken{};
    Clock::time_point lastByte{};
    bool heard = false;
    Meter meter;
    std::optional<double> lastRate;  // while it last worked
    Clock::time_point idleSince{};
  };
  Next fetch(int worker, Span span, int work, Clock::time_point now, bool race = false);
  std::optional<Next> relieve(int worker, Clock::time_point now);
  static void advance(Meter& meter, Clock::time_point now);
  std::optional<double> workingRate(int worker, Clock::time_point now, Clock::duration window);
  std::optional<double> medianRate(Clock::time_point now);
  int64_t readCap(int worker, Clock::time_point now);
  int liveOn(int work) const;
  bool covered(int64_t first, int64_t end) const;
  std::vector<Span> uncovered(int64_t first, int64_t end) const;
  int64_t firstUnwritten(int64_t from, int64_t end) const;
  void count(Slot& slot);
  void unlink(Slot& slot);
  void idle(int worker, Clock::time_point now);
  void depart(Slot& slot);

  int64_t size_;
  std::vector<std::chrono::milliseconds> retryPauses_;
  Clock::duration firstByte_;
  bool ranged_;
  State state_ = State::running;
  std::vector<Work> works_;
  std::vector<Pending> pending_;  // parts not yet given out, or given back
  std::vector<Slot> slots_;
  int present_;                         // workers that have neither ended nor left
  std::map<int64_t, int64_t> written_;  // first -> end, merged
  int64_t writtenBytes_ = 0;
};

}  // namespace pimsor::net
