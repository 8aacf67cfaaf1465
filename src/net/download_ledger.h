#pragma once
// The bookkeeping of one download, apart from its threads and sockets:
// which range goes out next and how a range in flight is split, the tries
// of each range and the pauses between them, and the bytes received and
// written. The downloader calls it under its job's lock and passes the
// time in, so every rule here is checked without a server or a clock.
//
// The file is cut into ranges of at most 2 MiB, small enough that every
// worker starts with one (but not below 64 KiB). Once no range is left to
// give out, an idle worker takes over the second half of the largest range
// still in flight, and the worker that held it stops at the split point:
// every connection carries bytes until the last one.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/ranged_source.h"

namespace pimsor::net {

inline constexpr int64_t kMaxRangeSize = 2097152;
inline constexpr int64_t kMinRangeSize = 65536;
// The most one read asks for: the bytes a worker may be reading at any
// moment, which a split never takes away from it.
inline constexpr int64_t kReadSize = 16384;

class DownloadLedger {
 public:
  using Clock = std::chrono::steady_clock;

  enum class State { running, paused, stopped, failed };

  struct Next {
    enum class Kind { fetch, wait, end } kind = Kind::end;
    ByteRange range{};          // fetch: the range to ask for
    int tryNumber = 0;          // fetch: 1 for a range's first try
    Clock::time_point until{};  // wait: when to ask again; max() for a change
  };

  struct FailedTry {
    ByteRange range;  // as it stood when the try failed
    int tryNumber;
    int tries;
    bool last;  // no try left: the job has failed
  };

  // `size` bytes (at least 1) for `workers` workers, numbered from 0. A
  // range is tried once, then once more after each of `retryPauses`.
  DownloadLedger(int64_t size, int workers, std::vector<std::chrono::milliseconds> retryPauses);

  // What `worker`, holding no range, does next: fetch a range (a ready one,
  // else half of the largest in flight), wait (for a retry pause to end,
  // for the ranges in flight to be written or given back, or while paused),
  // or end (nothing is left to do). A worker told to end has left.
  Next take(int worker, Clock::time_point now);
  // `count` more bytes of the worker's range arrived. Returns how many it
  // may still read: 0 once its range, perhaps cut by a split, is complete.
  int64_t received(int worker, int64_t count);
  // The worker's range is in the file.
  void written(int worker);
  // The worker's try failed: its bytes are taken back, and the range waits
  // out its pause before it is given out again, or the job fails when that
  // was its last try.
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
  // Bytes of written ranges and of the tries under way; never above size().
  int64_t receivedBytes() const { return received_; }
  bool complete() const { return writtenBytes_ == size_; }

 private:
  struct Pending {
    ByteRange range;
    int tryNumber;
    Clock::time_point ready;
  };
  struct Slot {
    bool busy = false;
    bool gone = false;  // ended or left
    ByteRange range{};  // its last shrinks when the range is split
    int64_t next = 0;   // the next byte to arrive
    int tryNumber = 0;
  };

  Next fetch(int worker, ByteRange range, int tryNumber);
  std::optional<ByteRange> split();
  void release(Slot& slot);
  void depart(Slot& slot);

  int64_t size_;
  std::vector<std::chrono::milliseconds> retryPauses_;
  State state_ = State::running;
  std::vector<Pending> pending_;  // ranges not yet given out, or given back
  std::vector<Slot> slots_;
  int present_;  // workers that have neither ended nor left
  int64_t received_ = 0;
  int64_t writtenBytes_ = 0;
};

}  // namespace pimsor::net
