#pragma once
// The bookkeeping of one download, apart from its threads and sockets:
// which range goes out next, when a range in flight is worth relieving and
// how, the tries of each range and the pauses between them, each
// connection's rate, and the bytes received and written. The downloader
// calls it under its job's lock and passes the time in, so every rule here
// is checked without a server or a clock.
//
// The file is cut into ranges of at most 2 MiB, small enough that every
// worker starts with one, none under 64 KiB unless the file is. Once no
// range is left to give out, an idle worker relieves the range in flight
// that would end last, but only where that ends it sooner: it takes over
// the far part when the holder's remaining bytes at the holder's own rate
// take longer than a new request's first byte plus that part at the median
// rate (and the holder stops where the part begins); or, where no such part
// is worth a request, it races a holder that has fallen far behind the
// others, asking the holder's rest again. Then every byte is still written
// once: the racer drops what the holder has, and the holder stops as soon as
// the racer passes it. A file served only whole (no ranges) is one range
// that is never relieved.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/ranged_source.h"

namespace pimsor::net {

inline constexpr int64_t kMaxRangeSize = 2097152;
inline constexpr int64_t kMinRangeSize = 65536;
// The most one read asks for. A read under way is never taken away from
// its worker, so a relief leaves the holder what it may be reading.
inline constexpr int64_t kReadSize = 16384;

class DownloadLedger {
 public:
  using Clock = std::chrono::steady_clock;

  enum class State { running, paused, stopped, failed };

  struct Next {
    enum class Kind { fetch, wait, end } kind = Kind::end;
    ByteRange range{};          // fetch: the range to ask for
    int tryNumber = 0;          // fetch: 1 for a range's first try
    Clock::time_point until{};  // wait: when to look again; max() for a change
    bool race = false;          // fetch: bytes the holder has are dropped (Arrival)
  };

  // What became of bytes that arrived for a worker.
  struct Arrival {
    // How many at the front must not be written: the holder a racer races
    // has them, or will have them with the read it has under way.
    int64_t dropped = 0;
    // How many bytes it may read next; 0 once its range, perhaps cut short
    // by a relief, is complete.
    int64_t readable = 0;
  };

  struct FailedTry {
    ByteRange range;  // as it stood when the try failed
    int tryNumber;
    int tries;
    bool last;  // no try left: the job has failed
  };

  // `size` bytes (at least 1) for `workers` workers, numbered from 0. A
  // range is tried once, then once more after each of `retryPauses`.
  // `firstByte`: how long the probe took to bring its first byte. A
  // server that answers ranges gets the cut above; otherwise the file is
  // one range.
  DownloadLedger(int64_t size, int workers, std::vector<std::chrono::milliseconds> retryPauses,
                 Clock::duration firstByte = {}, bool ranged = true);

  // What `worker`, holding no range, does next: fetch a range (a ready
  // one, else a relief of one in flight), wait (for a retry pause to end,
  // for the ranges in flight to be written, given back or worth relieving,
  // or while paused), or end (nothing is left to do). A worker told to end
  // has left.
  Next take(int worker, Clock::time_point now);
  // `count` more bytes of the worker's try arrived at `now`.
  Arrival received(int worker, int64_t count, Clock::time_point now);
  // The worker's range is in the file.
  void written(int worker);
  // The worker's try failed: its bytes are taken back, and the range waits
  // out its pause before it is given out again, or the job fails when that
  // was its last try. A race that fails before it passed its holder only
  // ends the race.
  FailedTry failTry(int worker, Clock::time_point now);
  // The worker gives its range back untried (a stop cut its try short), or
  // leaves for good without one (it has no connection). The job fails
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
  // The most bytes counted so far, never above size() and never less than
  // before: bytes a failed try gave back are fetched again before it moves.
  int64_t receivedBytes() const { return shown_; }
  bool complete() const { return writtenBytes_ == size_; }

  // The worker's rate over the last 2 s, in bytes a second; nothing until
  // it has been measured for long enough to tell.
  std::optional<double> rate(int worker, Clock::time_point now);
  // How long a new request takes to bring its first byte, as last seen.
  Clock::duration firstByteTime() const { return firstByte_; }

 private:
  static constexpr int kBins = 20;  // of 100 ms: the last 2 s
  struct Meter {
    std::array<int64_t, kBins> bins{};
    int64_t bin = -1;  // the bin of the last arrival, counted in 100 ms from the clock's epoch
    int64_t inWindow = 0;
    std::optional<Clock::time_point> since;  // the first byte it ever received
  };
  struct Pending {
    ByteRange range;
    int tryNumber;
    Clock::time_point ready;
  };
  struct Slot {
    bool busy = false;
    bool gone = false;  // ended or left
    ByteRange range{};  // its last moves nearer when the range is relieved
    int64_t next = 0;   // the next byte to arrive
    int64_t claim = 0;  // the end (exclusive) of what it may be reading now
    int64_t kept = 0;   // bytes of this try counted as received
    int tryNumber = 0;
    Clock::time_point taken{};
    bool heard = false;  // the try has brought a byte
    int racing = -1;     // a racer that has not yet passed its holder: the holder
    int racedBy = -1;    // the holder's racer while it has not passed
    Meter meter;
  };
  Next fetch(int worker, ByteRange range, int tryNumber, Clock::time_point now);
  std::optional<Next> relieve(int worker, Clock::time_point now);
  static void advance(Meter& meter, Clock::time_point now);
  std::optional<double> medianRate(Clock::time_point now);
  int64_t readCap(int worker, Clock::time_point now);
  void count(Slot& slot, int64_t bytes);
  void endRace(Slot& racer, int64_t from);
  void release(Slot& slot);
  void depart(Slot& slot);

  int64_t size_;
  std::vector<std::chrono::milliseconds> retryPauses_;
  Clock::duration firstByte_;
  bool ranged_;
  State state_ = State::running;
  std::vector<Pending> pending_;  // ranges not yet given out, or given back
  std::vector<Slot> slots_;
  int present_;  // workers that have neither ended nor left
  int64_t received_ = 0;
  int64_t shown_ = 0;
  int64_t writtenBytes_ = 0;
};

}  // namespace pimsor::net
