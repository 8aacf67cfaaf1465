#pragma once
// How long any network wait may last. Every HTTP handle the program opens
// carries both limits, so a server that accepts and then falls silent
// costs a bounded wait and never a frozen window or a hung download.
#include <cstdint>

namespace pimsor::net {

struct Timeouts {
  int connectMs = 10000;  // to establish the connection
  int idleMs = 20000;     // without a byte: for the answer to begin, or between bytes
  // A download's request that receives fewer bytes than this in any idleMs
  // has stalled, like one that receives none: a server that drips a byte
  // at a time must not hold it for ever.
  int64_t lowSpeedBytes = 1024;
};

}  // namespace pimsor::net
