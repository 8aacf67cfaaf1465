// WinInet through its ANSI calls: texts are GBK bytes and go out unchanged.
#include <windows.h>
#include <wininet.h>

#include "base/win32/handles.h"
#include "net/http_transport.h"

namespace pimsor::net {
namespace {

using win32::UniqueInternet;

void setTimeouts(HINTERNET request, int ms) {
  DWORD value = static_cast<DWORD>(ms);
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT,
                       INTERNET_OPTION_CONTROL_SEND_TIMEOUT})
    InternetSetOptionA(request, option, &value, sizeof value);
}

std::optional<Text> rawHeaderBlock(HINTERNET request, size_t capacity) {
  Text buffer(capacity, ' ');
  DWORD length = static_cast<DWORD>(capacity);
  if (!HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr))
    return std::nullopt;
  buffer.resize(length);
  return buffer;
}

}  // namespace

// The handles are closed in the reverse order of opening (request,
// connection, session): closing a parent first would leave the children's
// handle values dangling.
TransportResult exchange(const TransportRequest& r) {
  TransportResult result;
  Text proxyList = r.proxy ? "http=" + *r.proxy : Text();
  UniqueInternet session(
      InternetOpenA(r.agent.c_str(), r.proxy ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
                    r.proxy ? proxyList.c_str() : nullptr, nullptr, 0));
  if (!session) return result;
  UniqueInternet connection(InternetConnectA(session.get(), r.host.c_str(),
                                             static_cast<INTERNET_PORT>(r.port), nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return result;
  UniqueInternet request(HttpOpenRequestA(connection.get(), r.verb.c_str(), r.path.c_str(),
                                          "HTTP/1.1", nullptr, nullptr, r.flags, 0));
  if (!request) return result;
  result.opened = true;
  if (r.timeoutMs > 0) setTimeouts(request.get(), r.timeoutMs);

  // A failed send is not reported here: it shows as an empty body and an
  // unreadable header block. (Some WinInet versions answer the header
  // query after a failed send with a bare "\r\n", so it is not asked.)
  bool sent = HttpSendRequestA(request.get(), r.headers.empty() ? nullptr : r.headers.c_str(),
                               static_cast<DWORD>(r.headers.size()),
                               r.body.empty() ? nullptr : const_cast<char*>(r.body.data()),
                               static_cast<DWORD>(r.body.size()));

  Text buffer(r.readSize ? r.readSize : 1024, '\0');
  for (;;) {
    if (r.beforeRead) r.beforeRead();
    DWORD got = 0;
    if (!InternetReadFile(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got) ||
        got == 0)
      break;
    if (result.body.size() + got > kMaxBodyBytes) {
      result.body.clear();
      result.body.shrink_to_fit();
      break;
    }
    result.body.append(buffer.data(), got);
  }
  if (sent && r.headerCapacity) result.rawHeaders = rawHeaderBlock(request.get(), r.headerCapacity);
  return result;
}

}  // namespace pimsor::net
