#pragma once
// The simple page fetch: one plain-http page as text, following redirects
// and leaving cookies to the transport, with the GUI thread's events
// handled while the body arrives so the window stays responsive.
#include <optional>
#include <string_view>

#include "base/text.h"
#include "net/http_request.h"

namespace pimsor {

struct PageRequest {
  Text url;
  // "POST" in any case posts `body` with the verb as written; anything else
  // fetches with GET.
  Text method = "GET";
  Text body;
  Text headers;               // lines, each ended by "\r\n"; the fetch completes them
  std::optional<Text> proxy;  // "host:port" of an HTTP proxy
  bool wantRawHeaders = false;
};

struct PageAnswer {
  bool opened = false;  // false: the request could not be prepared, nothing was sent
  Text body;
  // With wantRawHeaders: the answer's header block; none when it was
  // unreadable or did not fit kPageHeaderCapacity.
  std::optional<Text> rawHeaders;
};

PageAnswer fetchPage(const PageRequest& request);

// The page fetch's reading of an address: plain http only ("http://" at
// its start, in any case, or none), port 80 unless given.
UrlParts splitPageUrl(std::string_view url);

namespace net {

inline constexpr std::string_view kPageUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
inline constexpr size_t kPageHeaderCapacity = 1024;

// Adds the default lines the caller's headers lack (searches ignore case)
// and, for a POST with a body, the body's type and length.
Text completedPageHeaders(Text headers, std::string_view url, bool postWithBody, size_t bodySize);

}  // namespace net
}  // namespace pimsor
