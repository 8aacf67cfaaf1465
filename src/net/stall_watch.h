#pragma once
// The rule that ends a download's request which holds on without
// delivering: fewer than lowSpeedBytes within idleMs is a stall, whether
// nothing arrives or a server drips a byte at a time. A span begins with
// the request and again each time the bytes since its beginning reach the
// minimum; a span that ends short of it is the stall. So a server that
// sends the minimum in every span is never cut off, and a slower one is cut
// off within one span of the last time it reached the minimum.
#include <chrono>
#include <cstdint>

#include "net/timeouts.h"

namespace pimsor::net {

class StallWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit StallWatch(const Timeouts& limits)
      : span_(limits.idleMs), least_(limits.lowSpeedBytes) {}

  void restart(Clock::time_point now) {
    since_ = now;
    count_ = 0;
  }
  void received(int64_t count, Clock::time_point now) {
    count_ += count;
    if (count_ >= least_) restart(now);
  }
  Clock::time_point deadline() const { return since_ + span_; }
  bool stalled(Clock::time_point now) const { return now >= deadline(); }

 private:
  std::chrono::milliseconds span_;
  int64_t least_;
  Clock::time_point since_ = Clock::now();
  int64_t count_ = 0;
};

}  // namespace pimsor::net
