#pragma once
// The HTTP request engine: one synchronous request that answers with the
// body and keeps a caller-held cookie jar ("a=1; b=2") up to date.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/text.h"

namespace pimsor {

struct HttpRequest {
  Text url;
  bool post = false;  // POST with `body`; otherwise GET, and no body is sent
  Bytes body;
  Text headers;  // the caller's lines, joined by "\r\n"; the engine completes them
  // A jar ("a=1; b=2") makes the request send it alone, and the answer's
  // cookies are merged into it, even when it is empty; without one the
  // transport's process-wide cookie store is in effect.
  std::optional<Text> cookieJar;
  bool followRedirects = true;
  std::optional<Text> proxy;  // "host:port" of an HTTP proxy
  // Asked while the request waits; true ends it within about 100 ms, as a
  // failed request. May be asked from another thread.
  std::function<bool()> abandoned;
};

struct HttpAnswer {
  // False when the request could not be prepared at all; nothing was sent
  // and every other field is empty (cookieJar: the request's jar).
  bool opened = false;
  Bytes body;
  // The answer's header block as the client holds it; none when it was
  // unreadable or did not fit kHeaderBlockCapacity.
  std::optional<Text> rawHeaders;
  Text newCookies;  // the answer's cookies, name=value, joined by "; "
  Text cookieJar;   // the request's jar with the answer's cookies merged in
  Text location;    // the last Location line's value; empty when none
};

HttpAnswer httpRequest(const HttpRequest& request);

// An address taken apart for the transport.
struct UrlParts {
  Text host;  // lower case, without the port
  int port = 0;
  Text path;  // with the query; "/" when none
};
// The request engine's reading of an address: "https://" at its start or
// "http://" anywhere in it (assumed when missing), in any case; the default
// port of the scheme; 0 for a port that is no number.
UrlParts splitUrl(std::string_view url);
Text textAfterColon(std::string_view text);
void mergeCookies(Text& jar, Text& fresh);
Text uniqueJoin(std::string_view text, std::string_view separator);

namespace net {

inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; ZR4TM; .NET CLR 2.0.50727; "
    ".NET CLR 3.0.04506.648; .NET CLR 3.5.21022)";
// The raw header block is held in a buffer of this many bytes; a block
// that does not fit is not held at all.
inline constexpr size_t kHeaderBlockCapacity = 5000;

// The stages of a request, apart so that each rule can be checked alone.
Text requestUserAgent(std::string_view headers);
uint32_t requestFlags(std::string_view url, bool jarSupplied, bool noRedirect);
Text completedRequestHeaders(Text headers, std::string_view url, std::string_view cookies);

struct AnswerHeaderLines {
  Text newCookies;
  std::optional<Text> location;  // the last Location line's value
};
AnswerHeaderLines readAnswerHeaderLines(std::string_view rawHeaders);

struct TransportRequest;
struct TransportResult;
// A request that broke off goes to the failure log.
void recordTransportFailure(const TransportRequest& request, const TransportResult& result);

// The block as held in a buffer of `capacity` bytes: the block itself, or
// none when it was unreadable or too long.
std::optional<Text> headerBlockWithin(const std::optional<Text>& block, size_t capacity);

// ASCII-only lower case, so GBK characters pass untouched.
Text asciiLower(std::string_view text);
// The port after a host's colon: its leading digits, as a number reader
// takes them; none gives 0 (the client's default port), and a number
// beyond 65535 is no port either.
int portNumber(std::string_view afterColon);
// The path of `url`: from the first "/" after its `host`, with the query;
// "/" when none. Both address readings share it.
Text pathAfterHost(std::string_view url, std::string_view host);
// Case-insensitive (ASCII) byte search; npos when absent.
size_t findIgnoringCase(std::string_view text, std::string_view needle, size_t from = 0);

}  // namespace net
}  // namespace pimsor
