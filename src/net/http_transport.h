#pragma once
// The port to the platform's HTTP client: one request, start to finish.
// The Windows adapter drives WinInet's ANSI calls with the request flags as
// given; the Linux adapter gives libcurl the same effects. Everything the
// program decides about a request (flags, headers, agent) is decided by the
// portable callers before it reaches this port.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/text.h"
#include "net/timeouts.h"
#include "net/transport_failure.h"

namespace pimsor::net {

// WinInet request flags, by value, so the portable core can build them.
namespace flag {
inline constexpr uint32_t reload = 0x80000000;
inline constexpr uint32_t needFile = 0x00000010;
inline constexpr uint32_t noCookies = 0x00080000;
inline constexpr uint32_t noAutoRedirect = 0x00200000;
inline constexpr uint32_t secure = 0x00800000;
inline constexpr uint32_t ignoreRedirectToHttps = 0x00004000;
}  // namespace flag

// Answer bodies above this size are refused: a hostile server must not be
// able to exhaust memory.
inline constexpr size_t kMaxBodyBytes = 64u << 20;

struct TransportRequest {
  Text agent;
  std::optional<Text> proxy;  // "host:port" of an HTTP proxy for http addresses
  Text host;
  int port = 0;
  Text verb;  // sent as written
  Text path;  // with its query
  uint32_t flags = 0;
  Text headers;  // lines joined by "\r\n", sent as they stand
  Bytes body;
  // Callers pass the deployment's (deployment::timeouts()). Fewer than
  // lowSpeedBytes moved in any idleMs ends the exchange as a time-out, so a
  // server that drips holds nothing for ever.
  Timeouts timeouts;
  // Asked every 100 ms or so from the exchange's own thread or another;
  // true ends the exchange at once as stopped.
  std::function<bool()> abandoned;
  size_t readSize = 1024;            // bytes per read of the answer body
  std::function<void()> beforeRead;  // run before every read, when set
  size_t headerCapacity = 0;         // raw header block buffer; 0 = not wanted
};

struct TransportResult {
  // False when the client could not even prepare the request (no session,
  // connection or request handle); nothing was sent then.
  bool opened = false;
  Bytes body;  // empty when the answer exceeded kMaxBodyBytes
  // The final answer's status line and header lines, each ended by "\r\n",
  // then an empty line; nullopt when unreadable or not fitting
  // headerCapacity (which, as for a C buffer, holds one byte less).
  std::optional<Text> rawHeaders;
  // Why the exchange broke off; none when the answer arrived whole.
  TransportError error;
};

TransportResult exchange(const TransportRequest& request);

// Removes from the process-wide cookie store every cookie it would send to
// `host` (a host name, no port): a conversation with that host starts
// afresh, as in a new process.
void forgetCookies(const Text& host);

}  // namespace pimsor::net

namespace pimsor::net {
// Whether a header block of `size` bytes fits a C buffer of `capacity`
// bytes, which also holds the terminating zero.
inline bool fitsHeaderBuffer(size_t size, size_t capacity) {
  return size < capacity;
}
}  // namespace pimsor::net
