#pragma once
// Port: the downloader's HTTP access to one download address. The job opens
// one source; every worker opens its own connection from it and sends one
// request after another through that connection, so a kept-alive socket
// serves many blocks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/timeouts.h"
#include "net/transport_failure.h"

namespace pimsor::net {

struct ByteRange {
  int64_t first = 0;
  int64_t last = 0;  // inclusive; below 0: to the end of the file
};

// "first-last", or "first-" for a range to the end: a Range header's value
// after "bytes=".
inline std::string rangeText(const ByteRange& range) {
  return std::to_string(range.first) + "-" + (range.last < 0 ? "" : std::to_string(range.last));
}

class RangedConnection {
 public:
  virtual ~RangedConnection() = default;
  // GET of the source's address, with "Range: bytes=first-last" when a
  // range is given, bypassing every cache. Returns the head of the answer
  // (status line and header lines, each ended by CRLF; after redirects the
  // final answer's) once it has arrived, or nothing when no answer came.
  virtual std::optional<std::string> request(std::optional<ByteRange> range) = 0;
  // Reads at most `max` bytes of the body: the count, 0 at its end, -1 when
  // the transfer broke off.
  virtual int64_t read(char* into, size_t max) = 0;
  // Ends the request; an unread rest of the body is abandoned.
  virtual void finish() = 0;
  // Why the last request or read failed.
  virtual TransportError error() const = 0;
};

class RangedSource {
 public:
  virtual ~RangedSource() = default;
  // Nothing when the platform cannot give another connection.
  virtual std::unique_ptr<RangedConnection> connect() = 0;
  // From any thread: every request and read of every connection, under
  // way or to come, fails from now on, as soon as the platform allows.
  virtual void cancel() = 0;
};

// The platform's HTTP access for `url`, allowed `connectionCount`
// simultaneous connections to its server, every request bound by
// `timeouts`. Nothing when the platform refuses (no Internet handle).
std::unique_ptr<RangedSource> openRangedSource(const std::u16string& url, int connectionCount,
                                               const Timeouts& timeouts);

}  // namespace pimsor::net
