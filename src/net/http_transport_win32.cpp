// WinInet through its ANSI calls: texts are GBK bytes and go out unchanged.
#include <windows.h>
#include <wininet.h>

#include <chrono>

#include "base/win32/handles.h"
#include "net/http_transport.h"
#include "net/wininet_common.h"

namespace pimsor::net {
namespace {

using win32::UniqueInternet;

void setTimeouts(HINTERNET request, const Timeouts& limits) {
  DWORD connect = static_cast<DWORD>(limits.connectMs);
  DWORD idle = static_cast<DWORD>(limits.idleMs);
  InternetSetOptionA(request, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  InternetSetOptionA(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &idle, sizeof idle);
  InternetSetOptionA(request, INTERNET_OPTION_SEND_TIMEOUT, &idle, sizeof idle);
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

Text failureText(DWORD error) {
  switch (error) {
    case ERROR_INTERNET_TIMEOUT:
    case WSAETIMEDOUT:  // as Wine's WinInet passes it on from the socket
      return "timeout";
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return "connection failed";
    case ERROR_INTERNET_OPERATION_CANCELLED:
      return "stopped";
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
      return "connection broken";
    default:
      return "WinInet error " + std::to_string(error);
  }
}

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
  setTimeouts(request.get(), r.timeouts);

  // A failed send is not reported here: it shows as an empty body and an
  // unreadable header block. (Some WinInet versions answer the header
  // query after a failed send with a bare "\r\n", so it is not asked.)
  auto failure = [&r](std::chrono::steady_clock::time_point began) {
    // Some WinInet versions (Wine's among them) report a receive time-out
    // as a reset connection: a call that failed after waiting that long
    // timed out.
    DWORD error = GetLastError();
    if (std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(r.timeouts.idleMs))
      return Text("timeout");
    return failureText(error);
  };
  auto asked = std::chrono::steady_clock::now();
  bool sent = HttpSendRequestA(request.get(), r.headers.empty() ? nullptr : r.headers.c_str(),
                               static_cast<DWORD>(r.headers.size()),
                               r.body.empty() ? nullptr : const_cast<char*>(r.body.data()),
                               static_cast<DWORD>(r.body.size()));
  if (!sent) result.failure = failure(asked);

  Text buffer(r.readSize ? r.readSize : 1024, '\0');
  for (;;) {
    if (r.beforeRead) r.beforeRead();
    DWORD got = 0;
    asked = std::chrono::steady_clock::now();
    if (!InternetReadFile(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got)) {
      if (sent) result.failure = failure(asked);
      break;
    }
    if (got == 0) break;
    if (result.body.size() + got > kMaxBodyBytes) {
      result.failure = "answer too large";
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
