/*
 * Turns a transport failure into the short words the failure log shows. None gives an empty text,
 * and each named kind gives fixed words. A client error also carries the platform client's own
 * number.
 */
#include "net/transport_failure.h"

#include <string>

namespace pimsor::net {

Text describe(const TransportError& error) {
  switch (error.failure) {
    case TransportFailure::none:
      return {};
    case TransportFailure::stopped:
      return "stopped";
    case TransportFailure::timeout:
      return "timeout";
    case TransportFailure::connectionFailed:
      return "connection failed";
    case TransportFailure::connectionBroken:
      return "connection broken";
    case TransportFailure::noAnswerHead:
      return "no answer head";
    case TransportFailure::answerTooLarge:
      return "answer too large";
    case TransportFailure::clientError:
      return "HTTP client error " + std::to_string(error.clientCode);
  }
  // Reached only by a value outside the named kinds, which the switch does not cover; it is worded
  // as a client error.
  return "HTTP client error " + std::to_string(error.clientCode);
}

}  // namespace pimsor::net
