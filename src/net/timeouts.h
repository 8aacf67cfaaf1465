#pragma once
// How long any network wait may last. Every HTTP handle the program opens
// carries both limits, so a server that accepts and then falls silent
// costs a bounded wait and never a frozen window or a hung download.
namespace pimsor::net {

struct Timeouts {
  int connectMs = 10000;  // to establish the connection
  int idleMs = 20000;     // without a byte: for the answer to begin, or between bytes
};

}  // namespace pimsor::net
