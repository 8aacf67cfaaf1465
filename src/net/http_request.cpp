/*
 * Sends one synchronous HTTP request through the transport port and reads back its body, header
 * block, cookies and Location. httpRequest splits the address, picks the agent, flags and
 * completed headers, and calls exchange. It then logs any failure, keeps the header block only if
 * it fits the buffer, scans it for Set-Cookie and Location lines, and merges the new cookies into
 * a caller-held jar. The remaining helpers split URLs and rewrite the "a=1; b=2" cookie text.
 */
#include "net/http_request.h"

#include <algorithm>
#include <vector>

#include "base/failures.h"
#include "base/text_between.h"
#include "net/deployment.h"
#include "net/http_transport.h"

namespace pimsor {
namespace net {

// Stops at the first non-digit: "8080/x" gives 8080, and "" gives 0.
int portNumber(std::string_view afterColon) {
  int port = 0;
  for (size_t i = 0; i < afterColon.size() && afterColon[i] >= '0' && afterColon[i] <= '9'; ++i) {
    port = port * 10 + (afterColon[i] - '0');
    // Checked after every digit, so the int cannot overflow: "70000" gives 0.
    if (port > 65535) return 0;
  }
  return port;
}

Text asciiLower(std::string_view text) {
  Text out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

size_t findIgnoringCase(std::string_view text, std::string_view needle, size_t from) {
  // A start past the end finds nothing. An empty needle is found at `from`, since std::search then
  // returns the first position.
  if (from > text.size()) return std::string_view::npos;
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                        needle.begin(), needle.end(), [](char a, char b) {
                          auto la = (a >= 'A' && a <= 'Z') ? a + 32 : a;
                          auto lb = (b >= 'A' && b <= 'Z') ? b + 32 : b;
                          return la == lb;
                        });
  return it == text.end() && !needle.empty() ? std::string_view::npos
                                             : static_cast<size_t>(it - text.begin());
}

Text pathAfterHost(std::string_view url, std::string_view host) {
  size_t at = findIgnoringCase(url, host);
  if (at == std::string_view::npos) at = 0;
  size_t slash = url.find('/', at);
  if (slash == std::string_view::npos) return "/";
  return Text(url.substr(slash));
}

Text requestUserAgent(std::string_view headers) {
  size_t at = findIgnoringCase(headers, "User-Agent:");
  if (at == std::string_view::npos) return Text(kDefaultUserAgent);
  // The value ends with its own line. (Taking the text after the first
  // colon of all the headers, when the line was the last one, would make
  // every earlier line part of the agent.)
  std::string_view rest = headers.substr(at + std::string_view("User-Agent:").size());
  // The value ends at its own CRLF and is trimmed. With no User-Agent line, the default agent is
  // used.
  return Text(trim(rest.substr(0, rest.find("\r\n"))));
}

uint32_t requestFlags(std::string_view url, bool jarSupplied, bool noRedirect) {
  // Every request gets reload and needFile.
  uint32_t flags = flag::reload | flag::needFile;
  if (jarSupplied) flags |= flag::noCookies;
  if (noRedirect) flags |= flag::noAutoRedirect;
  // The scheme is read from the first five characters, in any case. "HTTPS:" sets secure, and
  // anything else may be redirected to https.
  flags |= asciiLower(url.substr(0, 5)) == "https" ? flag::secure : flag::ignoreRedirectToHttps;
  return flags;
}

// The searches are case-sensitive on purpose: a caller's "accept:" line
// does not stop the default Accept line from being added.
Text completedRequestHeaders(Text headers, std::string_view url, std::string_view cookies) {
  // Referer is added without a leading CRLF only when the headers are empty. After this step the
  // headers are never empty, so each later "\r\n" addition never makes an empty first line.
  if (headers.find("Referer:") == Text::npos) {
    if (headers.empty())
      headers = "Referer: " + Text(url);
    else
      headers += "\r\nReferer: " + Text(url);
  }
  if (headers.find("Accept:") == Text::npos) headers += "\r\nAccept: */*";
  if (headers.find("Accept-Language:") == Text::npos) headers += "\r\nAccept-Language: zh-cn";
  if (headers.find("Content-Type:") == Text::npos)
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
  // A Cookie line goes out only when the jar text is non-empty.
  if (!cookies.empty()) headers += "\r\nCookie: " + Text(cookies);
  return headers;
}

AnswerHeaderLines readAnswerHeaderLines(std::string_view rawHeaders) {
  AnswerHeaderLines out;
  size_t from = 0;
  for (;;) {
    // Splits on CRLF. The piece after the last CRLF is also read before the loop ends.
    size_t end = rawHeaders.find("\r\n", from);
    std::string_view line =
        rawHeaders.substr(from, end == std::string_view::npos ? end : end - from);
    // Each matching line overwrites the last one, so the final Location wins. The match is
    // case-sensitive.
    if (line.find("Location:") != std::string_view::npos) out.location = textAfterColon(line);
    if (line.find("Set-Cookie") != std::string_view::npos) {
      // Only name=value enters the jar; attributes are dropped. A cookie
      // sent without attributes has no ";" and is the rest of the line.
      constexpr std::string_view marker = "Set-Cookie:";
      Text cookie = textBetween(line, marker, ";");
      size_t at = findIgnoringCase(line, marker);
      if (at != std::string_view::npos && line.find(';', at) == std::string_view::npos)
        cookie = Text(line.substr(at + marker.size()));
      (out.newCookies += trim(cookie)) += "; ";
    }
    if (end == std::string_view::npos) break;
    from = end + 2;
  }
  // Drops the trailing "; " left after the last cookie.
  if (out.newCookies.size() >= 2) out.newCookies.resize(out.newCookies.size() - 2);
  return out;
}

// The host and the verb only: a path may hold a share's code or a token.
void recordTransportFailure(const TransportRequest& request, const TransportResult& result) {
  // A stop is the caller's own doing, no failure.
  const TransportFailure why = result.error.failure;
  // Neither a finished exchange nor a stop by the caller is logged.
  if (why == TransportFailure::none || why == TransportFailure::stopped) return;
  failures::record("HTTP " + request.verb + " to " + request.host + ":" +
                   std::to_string(request.port) + " failed: " + describe(result.error));
}

std::optional<Text> headerBlockWithin(const std::optional<Text>& block, size_t capacity) {
  // The block must be strictly shorter than the buffer: with 5000, a 4999-byte block is kept and a
  // 5000-byte one is dropped.
  if (block && fitsHeaderBuffer(block->size(), capacity)) return block;
  return std::nullopt;
}

}  // namespace net

namespace {

std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  // Empty text gives no pieces. A trailing separator gives an empty last piece: "a;b;" becomes
  // "a", "b", "".
  if (text.empty()) return pieces;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(separator, from);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(from));
      return pieces;
    }
    pieces.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
}

Text withoutBlanks(std::string_view text) {
  Text out;
  // Only spaces are removed, so "a=1; b=2" becomes "a=1;b=2".
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

Text cookieName(std::string_view entry) {
  // With no '=', the whole trimmed entry is the name.
  return Text(trim(entry.substr(0, entry.find('='))));
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// "https://" at the start or "http://" anywhere (added when missing), in
// any case; the host after it, up to the next "/".
Text urlHost(std::string_view url, bool keepPort) {
  Text u = net::asciiLower(url);
  // The added trailing '/' lets textBetween find an end to the host.
  if (u.empty() || u.back() != '/') u += '/';
  std::string_view prefix = "https://";
  if (!u.starts_with(prefix)) {
    prefix = "http://";
    if (u.find(prefix) == Text::npos) u = Text(prefix) + u;
  }
  Text host = textBetween(u, prefix, "/");
  size_t colon = host.find(':');
  if (keepPort || colon == Text::npos) return host;
  return host.substr(0, colon);
}

}  // namespace

UrlParts splitUrl(std::string_view url) {
  UrlParts parts;
  parts.host = urlHost(url, false);
  Text withPort = urlHost(url, true);
  size_t colon = withPort.rfind(':');
  if (colon == Text::npos)
    parts.port = net::asciiLower(url.substr(0, 5)) == "https" ? 443 : 80;
  else
    parts.port = net::portNumber(std::string_view(withPort).substr(colon + 1));
  // The lower-cased host is found in the original URL because findIgnoringCase ignores case.
  parts.path = net::pathAfterHost(url, parts.host);
  return parts;
}

Text textAfterColon(std::string_view text) {
  size_t colon = text.find(':');
  // Text with no colon gives an empty result.
  if (colon == std::string_view::npos) return {};
  return Text(trim(text.substr(colon + 1)));
}

Text uniqueJoin(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> kept;
  for (std::string_view piece : splitAt(text, separator))
    if (std::find(kept.begin(), kept.end(), piece) == kept.end()) kept.push_back(piece);
  Text out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += separator;
    out += kept[i];
  }
  return out;
}

// The answer's cookies come first, in the order the server sent them, then
// the older ones it did not set again; "=deleted" ones vanish.
void mergeCookies(Text& jar, Text& fresh) {
  Text oldText = withoutBlanks(jar);
  Text freshText = withoutBlanks(fresh);  // jar and fresh may be one variable
  jar = oldText;
  fresh = freshText;

  // The fresh cookies are listed first, and an old entry is kept only if no fresh one has its
  // name.
  std::vector<std::string_view> list = splitAt(freshText, ";");
  for (std::string_view old : splitAt(oldText, ";")) {
    Text name = cookieName(old);
    bool listed = std::any_of(list.begin(), list.end(),
                              [&](std::string_view e) { return cookieName(e) == name; });
    if (!listed) list.push_back(old);
  }
  Text merged;
  for (std::string_view entry : list)
    if (!endsWith(entry, "=deleted")) merged += Text(entry) + "; ";
  if (merged.size() >= 2) merged.resize(merged.size() - 2);
  // Pieces that repeat are joined only once.
  jar = uniqueJoin(merged, "; ");
}

HttpAnswer httpRequest(const HttpRequest& r) {
  net::TransportRequest request;
  request.verb = r.post ? "POST" : "GET";
  request.agent = net::requestUserAgent(r.headers);
  request.proxy = r.proxy;
  UrlParts address = splitUrl(r.url);
  request.host = address.host;
  request.port = address.port;
  request.path = address.path;
  // A supplied jar, even an empty one, turns off the transport's process-wide cookie store.
  request.flags = net::requestFlags(r.url, r.cookieJar.has_value(), !r.followRedirects);
  request.headers = net::completedRequestHeaders(r.headers, r.url, r.cookieJar.value_or(""));
  if (r.post) request.body = r.body;
  // The answer body is read 1024 bytes at a time.
  request.readSize = 1024;
  request.headerCapacity = net::kHeaderBlockCapacity;
  request.timeouts = deployment::timeouts();
  request.abandoned = r.abandoned;

  HttpAnswer answer;
  answer.cookieJar = r.cookieJar.value_or("");
  net::TransportResult result = net::exchange(request);
  // When nothing could be prepared, only cookieJar is set, and opened stays false.
  if (!result.opened) return answer;
  // A failure is logged, but whatever part of the answer arrived is still filled in below.
  net::recordTransportFailure(request, result);

  answer.opened = true;
  answer.body = std::move(result.body);
  answer.rawHeaders = net::headerBlockWithin(result.rawHeaders, net::kHeaderBlockCapacity);
  net::AnswerHeaderLines lines = net::readAnswerHeaderLines(answer.rawHeaders.value_or(""));
  answer.newCookies = lines.newCookies;
  answer.location = lines.location.value_or("");
  if (r.cookieJar) {
    // Copied because mergeCookies rewrites both of its arguments in place.
    Text fresh = answer.newCookies;
    mergeCookies(answer.cookieJar, fresh);
  }
  return answer;
}

}  // namespace pimsor
