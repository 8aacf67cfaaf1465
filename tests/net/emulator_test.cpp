// The request engine, the page fetch and the share resolver against the
// local service emulator. The same tests run natively (libcurl) and under
// Wine (WinInet), which is what shows the two transports alike.
// The emulator is started by the net_emulator CTest fixture.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "base/event_pump.h"
#include "base/failures.h"
#include "base/files.h"
#include "net/deployment.h"
#include "net/downloader_host.h"
#include "net/http_request.h"
#include "net/http_transport.h"
#include "net/page_fetch.h"
#include "net/share_resolver.h"
#include "support/fixture_emulator.h"
#include "support/temp_dir.h"

using namespace pimsor;
using namespace std::chrono_literals;

namespace {

int sharePort = 0;
int packagePort = 0;
constexpr int kReceiveTimeoutMs = 1500;

Text at(int port, const Text& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}
Text share(const Text& path) {
  return at(sharePort, path);
}

// Cookie names must not meet across tests: the transport's store lives as
// long as the process, and one process may run every test.
Text unique(const char* name) {
  static std::atomic<int> counter{0};
  return Text(name) + std::to_string(++counter);
}

// The request as the emulator's echo probe saw it.
struct Echo {
  Text requestLine;
  Text headerLines;  // each ended by "\r\n"
  Bytes body;
  explicit Echo(const Bytes& answer) {
    size_t line = answer.find("\r\n");
    size_t end = answer.find("\r\n\r\n");
    if (line == Bytes::npos || end == Bytes::npos) return;
    requestLine = answer.substr(0, line);
    headerLines = answer.substr(line + 2, end + 2 - (line + 2));
    body = answer.substr(end + 4);
  }
  bool has(const Text& headerLine) const {
    return headerLines.find(headerLine + "\r\n") != Text::npos;
  }
  Text value(const Text& name) const {
    size_t at = headerLines.find(name + ": ");
    if (at == Text::npos) return {};
    at += name.size() + 2;
    return headerLines.substr(at, headerLines.find("\r\n", at) - at);
  }
};

class Emulator : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sharePort = test::servicePort("share");
    packagePort = test::servicePort("packages");
    if (packagePort == 0) packagePort = sharePort;  // the share service serves the files itself
    // The program finds the share service through its deployment file.
    // A short receive time-out, so that the silent servers cost little.
    if (sharePort)
      files::replaceAtomically(deployment::executableFolder() + "\\deployment.ini",
                               "[deployment]\r\nshare_host=127.0.0.1:" + std::to_string(sharePort) +
                                   "\r\nreceive_timeout_ms=" + std::to_string(kReceiveTimeoutMs) +
                                   "\r\n");
  }
  void SetUp() override {
    ASSERT_NE(sharePort, 0) << "no emulator: its ports file " << test::emulatorFile("ports.json")
                            << " is missing (see the top of this file)";
  }
};

using Transport = Emulator;
using PageFetch = Emulator;
using Resolver = Emulator;

Bytes get(const Text& url) {
  return httpRequest({.url = url}).body;
}

TEST_F(Transport, GetSendsTheCompletedDefaultHeadersAndAgent) {
  Text url = share("/_probe/echo?x=1");
  Echo echo(get(url));
  EXPECT_EQ(echo.requestLine, "GET /_probe/echo?x=1");
  EXPECT_TRUE(echo.has("Referer: " + url));
  EXPECT_TRUE(echo.has("Accept: */*"));
  EXPECT_TRUE(echo.has("Accept-Language: zh-cn"));
  EXPECT_TRUE(echo.has("Content-Type: application/x-www-form-urlencoded"));
  EXPECT_EQ(echo.value("User-Agent"), net::kDefaultUserAgent);
}

TEST_F(Transport, CallerAgentLineIsTheAgent) {
  Echo echo(httpRequest({.url = share("/_probe/echo"), .headers = "User-Agent: Tester/1.0"}).body);
  EXPECT_EQ(echo.value("User-Agent"), "Tester/1.0");
}

TEST_F(Transport, PostSendsTheBodyByteForByteAndGetSendsNone) {
  Echo text(httpRequest({.url = share("/_probe/echo"), .post = true, .body = "a=1&b=2"}).body);
  EXPECT_EQ(text.requestLine, "POST /_probe/echo");
  EXPECT_EQ(text.body, "a=1&b=2");
  EXPECT_EQ(text.value("Content-Length"), "7");

  Bytes binary("\x00\x01\xff\r\n\xd6\xd0", 7);
  Echo bytes(httpRequest({.url = share("/_probe/echo"), .post = true, .body = binary}).body);
  EXPECT_EQ(bytes.body, binary);

  Echo plain(httpRequest({.url = share("/_probe/echo"), .body = "k=v"}).body);
  EXPECT_EQ(plain.requestLine, "GET /_probe/echo");
  EXPECT_EQ(plain.body, "");
}

TEST_F(Transport, RawHeaderBlockHasTheClientForm) {
  HttpAnswer answer = httpRequest({.url = share("/_probe/cookie")});
  const Text raw = answer.rawHeaders.value_or("");
  EXPECT_EQ(answer.body, "ok");
  EXPECT_TRUE(raw.starts_with("HTTP/1.1 200 OK\r\n")) << raw;
  EXPECT_TRUE(raw.ends_with("\r\n\r\n")) << raw;
  EXPECT_NE(raw.find("\r\nContent-Length: 2\r\n"), Text::npos) << raw;
}

TEST_F(Transport, RedirectIsHandedBackWhenAskedAndFollowedOtherwise) {
  Text target = share("/_probe/echo");
  Text url = share("/_probe/redirect?to=" + target);

  HttpAnswer moved = httpRequest({.url = url, .followRedirects = false});
  EXPECT_EQ(moved.body, "moved");
  EXPECT_EQ(moved.location, target);
  EXPECT_TRUE(moved.rawHeaders.value_or("").starts_with("HTTP/1.1 302"));

  HttpAnswer followed = httpRequest({.url = url});
  EXPECT_EQ(Echo(followed.body).requestLine, "GET /_probe/echo");
  EXPECT_EQ(followed.location, "");
  EXPECT_TRUE(followed.rawHeaders.value_or("").starts_with("HTTP/1.1 200"));
}

TEST_F(Transport, SetCookieLinesGiveTheNewCookies) {
  HttpAnswer set =
      httpRequest({.url = share("/_probe/cookie?set=a%3D1%3B+path%3D%2F&set=b%3D2%3B+HttpOnly")});
  EXPECT_EQ(set.newCookies, "a=1; b=2");

  HttpAnswer merged = httpRequest(
      {.url = share("/_probe/cookie?set=a%3D9%3B+path%3D%2F&set=c%3Ddeleted%3B+path%3D%2F"),
       .cookieJar = "a=1; c=3"});
  EXPECT_EQ(merged.cookieJar, "a=9");
  EXPECT_EQ(merged.newCookies, "a=9; c=deleted");
}

TEST_F(Transport, JarAloneOrTheStoreAlone) {
  Text stored = unique("stored");
  Text jarred = unique("jarred");
  // Without a jar the store keeps the cookie and sends it later.
  get(share("/_probe/cookie?set=" + stored + "%3Dv%3B+path%3D%2F"));
  EXPECT_NE(Echo(get(share("/_probe/echo"))).value("Cookie").find(stored + "=v"), Text::npos);

  // A jar given empty still keeps the store out and takes the cookie.
  Text jar = httpRequest({.url = share("/_probe/cookie?set=" + jarred + "%3D1%3B+path%3D%2F"),
                          .cookieJar = Text()})
                 .cookieJar;
  EXPECT_EQ(jar, jarred + "=1");
  EXPECT_EQ(Echo(get(share("/_probe/echo"))).value("Cookie").find(jarred), Text::npos);

  // With a jar exactly the jar is sent, nothing from the store.
  Echo withJar(httpRequest({.url = share("/_probe/echo"), .cookieJar = jar}).body);
  EXPECT_EQ(withJar.value("Cookie"), jarred + "=1");
}

TEST_F(Transport, HeaderBlockBeyondItsBufferIsNone) {
  HttpAnswer answer = httpRequest({.url = share("/_probe/headers?bytes=6000")});
  EXPECT_EQ(answer.body, "padded");
  EXPECT_EQ(answer.rawHeaders, std::nullopt);
  EXPECT_EQ(answer.location, "");
  EXPECT_EQ(answer.newCookies, "");
}

TEST_F(Transport, UnreachableServerGivesNothing) {
  HttpAnswer answer = httpRequest({.url = "http://127.0.0.1:1/x"});
  EXPECT_EQ(answer.body, "");
  EXPECT_EQ(answer.rawHeaders, std::nullopt);
  EXPECT_EQ(answer.location, "");
}

TEST_F(Transport, ProxyReceivesTheRequestInAbsoluteForm) {
  Text proxy = "127.0.0.1:" + std::to_string(sharePort);
  Echo echo(httpRequest({.url = "http://proxied.test/_probe/echo", .proxy = proxy}).body);
  // WinInet names the default port, libcurl does not; both are the absolute form.
  EXPECT_TRUE(echo.requestLine == "GET http://proxied.test/_probe/echo" ||
              echo.requestLine == "GET http://proxied.test:80/_probe/echo")
      << echo.requestLine;
}

TEST_F(Transport, BodyAboveTheBoundIsRefused) {
  Bytes body = get(share("/_probe/big?bytes=" + std::to_string((64 << 20) + 1)));
  EXPECT_EQ(body.size(), 0u);
  EXPECT_EQ(get(share("/_probe/big?bytes=300000")).size(), 300000u);
}

// A server that accepts and then falls silent, before its answer or in the
// middle of its body, costs the receive time-out and no more, for both
// request routines; the failure log says so without the path.
TEST_F(Transport, SilentServersAreGivenUpAfterTheReceiveTimeOut) {
  test::TempDir tmp;
  failures::useFile(files::toNative(tmp.text("pimsor.log")));
  const auto idle = std::chrono::milliseconds(kReceiveTimeoutMs);
  for (const char* path : {"/_probe/stall?seconds=60", "/_probe/stall?seconds=60&after=100"}) {
    SCOPED_TRACE(path);
    for (bool page : {false, true}) {
      auto began = std::chrono::steady_clock::now();
      Bytes body = page ? fetchPage({.url = share(path)}).body : get(share(path));
      auto took = std::chrono::steady_clock::now() - began;
      EXPECT_GE(took, idle - std::chrono::milliseconds(100));
      EXPECT_LT(took, idle + std::chrono::seconds(3));
      EXPECT_LE(body.size(), 100u);
    }
  }
  Text log = files::readAll(tmp.text("pimsor.log"));
  EXPECT_NE(log.find("HTTP GET to 127.0.0.1:" + std::to_string(sharePort) + " failed: timeout"),
            Text::npos)
      << log;
  EXPECT_EQ(log.find("_probe"), Text::npos) << log;
}

// Each way an exchange ends reaches the caller as its own kind, whichever
// client the platform has: the request engine keeps a stop out of the
// failure log on that kind alone. (A body above the bound is the adapters'
// own verdict, not a client's error, and costs 64 MiB to show:
// BodyAboveTheBoundIsRefused checks that refusal.)
TEST_F(Transport, EachWayAnExchangeEndsReachesTheCallerAsItsKind) {
  struct Case {
    const char* what;
    Text url;
    bool abandoned;
    net::TransportFailure expected;
  };
  const Case cases[] = {
      {"whole", share("/_probe/echo"), false, net::TransportFailure::none},
      {"nobody listens", "http://127.0.0.1:1/x", false, net::TransportFailure::connectionFailed},
      {"silent", share("/_probe/stall?seconds=60"), false, net::TransportFailure::timeout},
      {"silent mid-body", share("/_probe/stall?seconds=60&after=100"), false,
       net::TransportFailure::timeout},
      {"abandoned", share("/_probe/stall?seconds=60"), true, net::TransportFailure::stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UrlParts address = splitUrl(c.url);
    net::TransportRequest request;
    request.agent = Text(net::kDefaultUserAgent);
    request.host = address.host;
    request.port = address.port;
    request.verb = "GET";
    request.path = address.path;
    request.flags = net::requestFlags(c.url, false, false);
    request.timeouts = deployment::timeouts();
    if (c.abandoned) request.abandoned = [] { return true; };
    net::TransportResult result = net::exchange(request);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.error.failure, c.expected) << net::describe(result.error);
    if (c.expected != net::TransportFailure::none) {
      EXPECT_LE(result.body.size(), 100u);
    }
  }
}

TEST_F(PageFetch, GetWithItsOwnDefaultsAndRedirectsFollowed) {
  Text url = share("/_probe/redirect?to=%2F_probe%2Fecho");
  Echo echo(fetchPage({.url = url, .method = "anything", .body = "dropped"}).body);
  EXPECT_EQ(echo.requestLine, "GET /_probe/echo");
  EXPECT_EQ(echo.body, "");
  EXPECT_EQ(echo.value("User-Agent"), net::kPageUserAgent);
  EXPECT_EQ(echo.value("Accept-Language"), "zh-cn");
  EXPECT_EQ(echo.value("Referer"), url);
  EXPECT_TRUE(echo.value("Accept").ends_with("application/msword, */*"));
}

TEST_F(PageFetch, PostSendsTheTextWithTypeAndLength) {
  Echo echo(fetchPage({.url = share("/_probe/echo"),
                       .method = "POST",
                       .body = "q=%D6%D0",
                       .headers = "X-Caller: 1\r\n"})
                .body);
  EXPECT_EQ(echo.requestLine, "POST /_probe/echo");
  EXPECT_EQ(echo.body, "q=%D6%D0");
  EXPECT_EQ(echo.value("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(echo.value("Content-Length"), "8");
  EXPECT_EQ(echo.value("X-Caller"), "1");
}

TEST_F(PageFetch, RawHeadersOnlyWhenSuppliedAndCookiesSharedWithTheStore) {
  Text name = unique("paged");
  Text raw = fetchPage({.url = share("/_probe/cookie?set=" + name + "%3D1%3B+path%3D%2F"),
                        .wantRawHeaders = true})
                 .rawHeaders.value_or("");
  EXPECT_TRUE(raw.starts_with("HTTP/1.1 200 OK\r\n")) << raw;
  EXPECT_NE(Echo(get(share("/_probe/echo"))).value("Cookie").find(name + "=1"), Text::npos);
  EXPECT_EQ(fetchPage({.url = share("/_probe/cookie")}).rawHeaders, std::nullopt);

  auto big =
      fetchPage({.url = share("/_probe/headers?bytes=2000"), .wantRawHeaders = true}).rawHeaders;
  EXPECT_EQ(big, std::nullopt);
}

TEST_F(PageFetch, EventsAreHandledWhileTheBodyArrives) {
  pump::bindGuiThread();
  bool ran = false;
  pump::post([&] { ran = true; });
  Text body = fetchPage({.url = share("/_probe/big?bytes=100000")}).body;
  EXPECT_EQ(body.size(), 100000u);
  EXPECT_TRUE(ran);
}

ResolvedShare resolve(const Text& link, const Text& code) {
  return resolveShareLink(link, code);
}

TEST_F(Resolver, HappyPathGivesTheFieldsAndAWorkingAddress) {
  ResolvedShare r = resolve(share("/c0ok"), "a&b=1");  // only a form-encoded code matches
  EXPECT_EQ(r.failure, ShareFailure::none);
  EXPECT_EQ(r.serviceMessage, "");
  EXPECT_EQ(r.downloadAddress, at(packagePort, "/files/Ahri3.zip"));
  EXPECT_EQ(r.file.name, gbk("阿狸.zip"));
  EXPECT_EQ(r.file.size, "300.0K");
  EXPECT_EQ(r.file.sharer, "sk***@example.com");
  EXPECT_EQ(r.file.time, "2014-06-18 21:40");
  Bytes package = get(r.downloadAddress);
  ASSERT_EQ(package.size(), 256u * 1200);
  EXPECT_EQ(static_cast<unsigned char>(package[1000]), 1000 % 256);

  // The transport's store now holds this share's session, whose share link
  // the service answers with the page itself; later resolutions in the
  // same process must not trip over it.
  for (int again = 2; again <= 3; ++again) {
    SCOPED_TRACE(again);
    ResolvedShare next = resolve(share("/c0ok"), "a&b=1");
    EXPECT_EQ(next.failure, ShareFailure::none);
    EXPECT_EQ(next.downloadAddress, r.downloadAddress);
  }
}

TEST_F(Resolver, FailuresBeforeThePageGiveNoFileAndNoAddress) {
  struct Case {
    const char* link;
    const char* code;
    ShareFailure failure;
    const char* message;  // UTF-8, the service's
  } cases[] = {
      {"/c0stay", "1", ShareFailure::noRedirect, ""},
      {"/c0nonode", "1", ShareFailure::noRedirect, ""},
      {"/c0ok", "wrong", ShareFailure::refused, "提取码错误"},
      {"/c0reject", "1", ShareFailure::refused, "提取码错误"},
      {"/c0nocookie", "1", ShareFailure::noSession, ""},
  };
  for (const Case& c : cases) {
    ResolvedShare r = resolve(share(c.link), c.code);
    EXPECT_FALSE(r) << c.link;
    EXPECT_EQ(r.failure, c.failure) << c.link;
    EXPECT_EQ(r.serviceMessage, gbk(c.message)) << c.link;
    EXPECT_EQ(r.file.name, "") << c.link;
    EXPECT_EQ(r.file.time, "") << c.link;
    EXPECT_EQ(r.downloadAddress, "") << c.link;
  }
}

TEST_F(Resolver, UnreachableServiceIsAnError) {
  ResolvedShare r = resolve("http://127.0.0.1:1/c0ok", "1");
  EXPECT_EQ(r.failure, ShareFailure::noRedirect);
  EXPECT_EQ(r.downloadAddress, "");
}

TEST_F(Resolver, FailuresAfterThePageLeaveTheAddressEmpty) {
  ResolvedShare noNid = resolve(share("/c0nonid"), "1");
  EXPECT_EQ(noNid.downloadAddress, "");
  EXPECT_EQ(noNid.failure, ShareFailure::noAddress);
  EXPECT_EQ(noNid.serviceMessage, gbk("文件不存在"));
  EXPECT_EQ(noNid.file.name, "Ahri3.zip");

  ResolvedShare noUrl = resolve(share("/c0nourl"), "1");
  EXPECT_EQ(noUrl.downloadAddress, "");
  EXPECT_EQ(noUrl.failure, ShareFailure::noAddress);
  EXPECT_EQ(noUrl.serviceMessage, gbk("文件已被删除"));
}

TEST_F(Resolver, OnlyTheFirstThreeBackslashesGo) {
  ResolvedShare r = resolve(share("/c0slashes"), "1");
  EXPECT_EQ(r.downloadAddress, at(packagePort, "/files\\/Ahri3.zip"));
}

TEST_F(Resolver, LinkOutsideTheShareBaseSendsAnEmptyShortCode) {
  ResolvedShare r = resolve("http://localhost:" + std::to_string(sharePort) + "/c0ok", "a&b=1");
  EXPECT_EQ(r.failure, ShareFailure::refused);
  EXPECT_EQ(r.serviceMessage, gbk("分享的文件不存在"));
  EXPECT_EQ(r.downloadAddress, "");
}

// A service that drips any of the five answers holds the resolution no
// longer than the drip rule allows (fewer than 1 KiB in a receive
// time-out is a stall); the resolution then ends without an address, or
// goes on where the dripping answer was not needed (the first visit's).
TEST_F(Resolver, ADripInAnyRequestEndsItByTheDripRule) {
  test::TempDir tmp;
  failures::useFile(files::toNative(tmp.text("pimsor.log")));
  const auto idle = std::chrono::milliseconds(kReceiveTimeoutMs);
  for (const char* step : {"visit", "redirect", "unlock", "page", "download"}) {
    SCOPED_TRACE(step);
    auto began = std::chrono::steady_clock::now();
    ResolvedShare r = resolve(share("/c0drip" + Text(step)), "1");
    auto took = std::chrono::steady_clock::now() - began;
    // The drip sends 40 bytes over 2 s, then nothing: where a call cannot
    // be cut short (Wine) it ends by the receive time-out after that.
    EXPECT_LT(took, 2s + idle + 2s);
    if (Text(step) != "visit") {
      EXPECT_EQ(r.downloadAddress, "");
    }
  }
  Text log = files::readAll(tmp.text("pimsor.log"));
  EXPECT_GE(std::count(log.begin(), log.end(), '\n'), 5) << log;
  EXPECT_NE(log.find("failed: timeout"), Text::npos) << log;
}

// Giving up cuts the request under way: the resolution ends at once as
// abandoned, and nothing of it is logged as a failure.
TEST_F(Resolver, GivingUpCutsTheRequestUnderWay) {
  test::TempDir tmp;
  failures::useFile(files::toNative(tmp.text("pimsor.log")));
  std::atomic<bool> abandoned{false};
  std::thread giver([&] {
    std::this_thread::sleep_for(300ms);
    abandoned = true;
  });
  auto began = std::chrono::steady_clock::now();
  ResolvedShare r = resolveShareLink(share("/c0stopped"), "1", [&] { return abandoned.load(); });
  auto took = std::chrono::steady_clock::now() - began;
  giver.join();
  EXPECT_EQ(r.failure, ShareFailure::abandoned);
  EXPECT_EQ(r.downloadAddress, "");
  // Within 100 ms or so of giving up; where a call cannot be cut short
  // (Wine) it ends by the receive time-out once the drip has ended.
  if (net::test::abandonsWaitingCalls()) {
    EXPECT_LT(took, 1s);
  } else {
    EXPECT_LT(took, 2s + 3 * std::chrono::milliseconds(kReceiveTimeoutMs));
  }
  EXPECT_EQ(files::readAll(tmp.text("pimsor.log")), "");
}

}  // namespace
