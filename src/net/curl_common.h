#pragma once
// What the two libcurl adapters (the request engine's transport and the
// downloader's ranged source) share. Linux only.
#include <curl/curl.h>

#include <optional>

#include "base/text.h"
#include "net/timeouts.h"
#include "net/transport_failure.h"

namespace pimsor::net {

// Redirects followed at most, by either adapter.
inline constexpr long kMaxRedirects = 5;

// Connecting gives up after connectMs. libcurl's own low-speed limit
// averages over several seconds, so each adapter watches idleMs itself:
// a transfer that moves no byte for that long (the answer's start
// included) fails as a timeout; the downloader's also fails one that moves
// fewer than lowSpeedBytes in that time (StallWatch).
void setConnectTimeout(CURL* c, const Timeouts& limits);
// The one proxy rule of both: an http request goes through `proxy` when one
// is named, anything else goes direct; none is ever taken from the
// environment (http_proxy, https_proxy), as WinInet takes none from it.
void useProxy(CURL* c, const std::optional<Text>& proxy, bool secure);
// What a CURLcode tells the caller; none for success.
TransportError transportError(CURLcode code);

}  // namespace pimsor::net
