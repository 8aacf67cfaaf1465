#pragma once
// Why an HTTP exchange broke off, as every platform adapter (the request
// engine's transport and the downloader's ranged source) hands it to its
// caller. Callers decide on the kind; the words are for the failure log.
#include <cstdint>

#include "base/text.h"

namespace pimsor::net {

enum class TransportFailure : uint8_t {
  none,              // the answer arrived whole
  stopped,           // the caller abandoned it: no fault of the network
  timeout,           // no connection in time, or too few bytes in the idle limit
  connectionFailed,  // refused, or the host's name not resolved
  connectionBroken,  // the connection broke off, or closed without an answer
  noAnswerHead,      // an answer came whose head the client cannot read
  answerTooLarge,    // the body passed the bound a caller may hold
  clientError,       // any other error of the platform's HTTP client
};

struct TransportError {
  TransportFailure failure = TransportFailure::none;
  // The platform client's own error number (a CURLcode, a WinInet or
  // socket error) with clientError, so that the log can name it; else 0.
  long clientCode = 0;

  friend bool operator==(const TransportError&, const TransportError&) = default;
};

// The failure log's words: "timeout", "connection broken", ...; empty for
// none.
Text describe(const TransportError& error);

}  // namespace pimsor::net
