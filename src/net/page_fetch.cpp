/*
 * Turns a page address and the caller's header text into a transport request, runs it through
 * net::exchange, and hands back the body and, when asked, the raw header block. splitPageUrl
 * supplies host, port and path; completedPageHeaders adds only the headers the caller left out;
 * fetchPage pumps pending events before each read.
 */
#include "net/page_fetch.h"

#include "base/event_pump.h"
#include "net/deployment.h"
#include "net/http_request.h"
#include "net/http_transport.h"

namespace pimsor {
namespace {

// The host with its port as written: after "http://" when the address
// starts with it (any case), up to the next "/".
std::string_view hostPart(std::string_view url) {
  if (net::asciiLower(url.substr(0, 7)) == "http://") url.remove_prefix(7);
  // With no "/" after the host, the whole rest of the address is the host part.
  return url.substr(0, url.find('/'));
}

constexpr std::string_view kAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

}  // namespace

UrlParts splitPageUrl(std::string_view url) {
  std::string_view host = hostPart(url);
  size_t colon = host.find(':');
  UrlParts parts;
  parts.host = net::asciiLower(host.substr(0, colon));
  parts.port = colon == std::string_view::npos ? 80 : net::portNumber(host.substr(colon + 1));
  parts.path = net::pathAfterHost(url, parts.host);
  return parts;
}

namespace net {

Text completedPageHeaders(Text headers, std::string_view url, bool postWithBody, size_t bodySize) {
  // Caller lines without their own "\r\n" would otherwise run into ours.
  if (!headers.empty() && !headers.ends_with("\r\n")) headers += "\r\n";
  // The search includes ": ", so a caller's "Accept-Language: " line does not count as an Accept
  // line.
  if (findIgnoringCase(headers, "Accept: ") == Text::npos) headers += kAcceptLine;
  if (findIgnoringCase(headers, "Referer: ") == Text::npos)
    headers += "Referer: " + Text(url) + "\r\n";
  if (findIgnoringCase(headers, "Accept-Language: ") == Text::npos)
    headers += "Accept-Language: zh-cn\r\n";
  // A post with an empty body gets neither Content-Type nor Content-Length.
  if (postWithBody) {
    headers += "Content-Type: application/x-www-form-urlencoded\r\n";
    headers += "Content-Length: " + std::to_string(bodySize) + "\r\n";
  }
  return headers;
}

}  // namespace net

PageAnswer fetchPage(const PageRequest& r) {
  // The verb goes out as the caller wrote it ("post" stays lower case).
  Text verb = net::asciiLower(r.method) == "post" ? r.method : Text("GET");
  // Only a post keeps its body.
  Text body = verb == "GET" ? Text() : r.body;

  net::TransportRequest request;
  request.agent = Text(net::kPageUserAgent);
  request.proxy = r.proxy;
  UrlParts address = splitPageUrl(r.url);
  request.host = address.host;
  request.port = address.port;
  request.verb = verb;
  request.path = address.path;
  request.flags = net::flag::reload;
  request.timeouts = deployment::timeouts();
  request.headers = net::completedPageHeaders(r.headers, r.url, !body.empty(), body.size());
  request.body = body;
  request.readSize = 512;
  request.beforeRead = [] { pump::processPendingEvents(); };
  request.headerCapacity = r.wantRawHeaders ? net::kPageHeaderCapacity : 0;

  PageAnswer answer;
  net::TransportResult result = net::exchange(request);
  // Without an opened request, the answer stays unopened and no failure is recorded.
  if (!result.opened) return answer;
  net::recordTransportFailure(request, result);
  answer.opened = true;
  answer.body = std::move(result.body);
  if (r.wantRawHeaders)
    answer.rawHeaders = net::headerBlockWithin(result.rawHeaders, net::kPageHeaderCapacity);
  return answer;
}

}  // namespace pimsor
