#pragma once
// The simple page fetch: one plain-http page as text, following redirects
// and leaving cookies to the transport, with the GUI thread's events
// handled while the body arrives so the window stays responsive.
#include <string_view>

#include "base/text.h"
#include "net/optional_arg.h"

namespace pimsor {

// `method`: "POST" (any case) posts `postText`; anything else becomes
// "GET" in place. `headers` lines each end with "\r\n" and are completed in
// place. `rawHeaders` is fetched only when supplied.
Text fetchPage(const Text& url, InOut<Text> method = {}, In<Text> proxy = {},
               InOut<Text> headers = {}, In<Text> postText = {}, InOut<Text> rawHeaders = {});

Text pageHost(std::string_view url);  // lower case, no port
int pagePort(std::string_view url);
Text pagePath(std::string_view url);

namespace net {

inline constexpr std::string_view kPageUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
inline constexpr size_t kPageHeaderCapacity = 1024;

// Adds the default lines the caller's headers lack (searches ignore case)
// and, for a POST with a body, the body's type and length.
Text completedPageHeaders(Text headers, std::string_view url, bool postWithBody, size_t bodySize);

}  // namespace net
}  // namespace pimsor
