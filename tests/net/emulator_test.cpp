// The request engine, the page fetch and the share resolver against the
// local service emulator. The same tests run natively (libcurl) and under
// Wine (WinInet), which is what shows the two transports alike.
// The emulator is started by the net_emulator CTest fixture.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <string>

#include "base/event_pump.h"
#include "base/failures.h"
#include "base/files.h"
#include "net/deployment.h"
#include "net/http_request.h"
#include "net/page_fetch.h"
#include "net/share_resolver.h"
#include "support/fixture_emulator.h"
#include "support/temp_dir.h"

using namespace pimsor;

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

const Text kBlanks(5000, ' ');

TEST_F(Transport, GetSendsTheCompletedDefaultHeadersAndAgent) {
  Text url = share("/_probe/echo?x=1");
  Text headers;
  Echo echo(httpRequest(url, {}, {}, {}, {}, headers));
  EXPECT_EQ(echo.requestLine, "GET /_probe/echo?x=1");
  EXPECT_EQ(headers, "Referer: " + url +
                         "\r\nAccept: */*\r\nAccept-Language: zh-cn"
                         "\r\nContent-Type: application/x-www-form-urlencoded");
  EXPECT_TRUE(echo.has("Referer: " + url));
  EXPECT_TRUE(echo.has("Accept: */*"));
  EXPECT_TRUE(echo.has("Accept-Language: zh-cn"));
  EXPECT_TRUE(echo.has("Content-Type: application/x-www-form-urlencoded"));
  EXPECT_EQ(echo.value("User-Agent"), net::kDefaultUserAgent);
}

TEST_F(Transport, CallerAgentLineIsTheAgent) {
  Text headers = "User-Agent: Tester/1.0";
  Echo echo(httpRequest(share("/_probe/echo"), {}, {}, {}, {}, headers));
  EXPECT_EQ(echo.value("User-Agent"), "Tester/1.0");
}

TEST_F(Transport, PostSendsBytesOrElseTheTextWhichFillsTheBytes) {
  Echo fromText(httpRequest(share("/_probe/echo"), 1, Text("a=1&b=2")));
  EXPECT_EQ(fromText.requestLine, "POST /_probe/echo");
  EXPECT_EQ(fromText.body, "a=1&b=2");
  EXPECT_EQ(fromText.value("Content-Length"), "7");

  Bytes binary("\x00\x01\xff\r\n\xd6\xd0", 7);
  Echo fromBytes(
      httpRequest(share("/_probe/echo"), 1, Text("ignored"), {}, {}, {}, {}, {}, binary));
  EXPECT_EQ(fromBytes.body, binary);

  Bytes empty;
  Echo filled(httpRequest(share("/_probe/echo"), 1, Text("k=v"), {}, {}, {}, {}, {}, empty));
  EXPECT_EQ(filled.body, "k=v");
  EXPECT_EQ(empty, "k=v");
}

TEST_F(Transport, RawHeaderBlockHasTheClientForm) {
  Text raw;
  Bytes body = httpRequest(share("/_probe/cookie"), {}, {}, {}, {}, {}, {}, {}, {}, {}, raw);
  EXPECT_EQ(body, "ok");
  EXPECT_TRUE(raw.starts_with("HTTP/1.1 200 OK\r\n")) << raw;
  EXPECT_TRUE(raw.ends_with("\r\n\r\n")) << raw;
  EXPECT_NE(raw.find("\r\nContent-Length: 2\r\n"), Text::npos) << raw;
}

TEST_F(Transport, RedirectIsHandedBackWhenAskedAndFollowedOtherwise) {
  Text target = share("/_probe/echo");
  Text url = share("/_probe/redirect?to=" + target);

  Text location, raw;
  Bytes body = httpRequest(url, {}, {}, {}, {}, {}, location, true, {}, {}, raw);
  EXPECT_EQ(body, "moved");
  EXPECT_EQ(location, target);
  EXPECT_TRUE(raw.starts_with("HTTP/1.1 302")) << raw;

  Text followed;
  Echo echo(httpRequest(url, {}, {}, {}, {}, {}, followed));
  EXPECT_EQ(echo.requestLine, "GET /_probe/echo");
  EXPECT_TRUE(followed.starts_with("HTTP/1.1 200")) << "no Location: the raw block";

  Text kept = "kept";
  httpRequest(share("/_probe/echo"), {}, {}, {}, {}, {}, kept);
  EXPECT_EQ(kept, "kept") << "a location already set is not cleared";
}

TEST_F(Transport, SetCookieLinesGiveTheNewCookies) {
  Text fresh;
  httpRequest(share("/_probe/cookie?set=a%3D1%3B+path%3D%2F&set=b%3D2%3B+HttpOnly"), {}, {}, {},
              fresh);
  EXPECT_EQ(fresh, "a=1; b=2");

  Text jar = "a=1; c=3";
  httpRequest(share("/_probe/cookie?set=a%3D9%3B+path%3D%2F&set=c%3Ddeleted%3B+path%3D%2F"), {}, {},
              jar, fresh);
  EXPECT_EQ(jar, "a=9");
  EXPECT_EQ(fresh, "a=9;c=deleted");
}

TEST_F(Transport, JarAloneOrTheStoreAlone) {
  Text stored = unique("stored");
  Text jarred = unique("jarred");
  // Without a jar the store keeps the cookie and sends it later.
  httpRequest(share("/_probe/cookie?set=" + stored + "%3Dv%3B+path%3D%2F"));
  EXPECT_NE(Echo(httpRequest(share("/_probe/echo"))).value("Cookie").find(stored + "=v"),
            Text::npos);

  // A jar supplied empty still keeps the store out and takes the cookie.
  Text jar;
  httpRequest(share("/_probe/cookie?set=" + jarred + "%3D1%3B+path%3D%2F"), {}, {}, jar);
  EXPECT_EQ(jar, jarred + "=1");
  EXPECT_EQ(Echo(httpRequest(share("/_probe/echo"))).value("Cookie").find(jarred), Text::npos);

  // With a jar exactly the jar is sent, nothing from the store.
  Echo withJar(httpRequest(share("/_probe/echo"), {}, {}, jar));
  EXPECT_EQ(withJar.value("Cookie"), jarred + "=1");
}

TEST_F(Transport, HeaderBlockBeyondItsBufferIsBlanks) {
  Text raw, location, fresh = "old";
  Bytes body = httpRequest(share("/_probe/headers?bytes=6000"), {}, {}, {}, fresh, {}, location, {},
                           {}, {}, raw);
  EXPECT_EQ(body, "padded");
  EXPECT_EQ(raw, kBlanks);
  EXPECT_EQ(location, kBlanks);
  EXPECT_EQ(fresh, "");
}

TEST_F(Transport, UnreachableServerGivesNothingButBlanks) {
  Text raw, location;
  Bytes body = httpRequest("http://127.0.0.1:1/x", {}, {}, {}, {}, {}, location, {}, {}, {}, raw);
  EXPECT_EQ(body, "");
  EXPECT_EQ(raw, kBlanks);
  EXPECT_EQ(location, kBlanks);
}

TEST_F(Transport, ProxyReceivesTheRequestInAbsoluteForm) {
  Text proxy = "127.0.0.1:" + std::to_string(sharePort);
  Echo echo(httpRequest("http://proxied.test/_probe/echo", {}, {}, {}, {}, {}, {}, {}, {}, proxy));
  // WinInet names the default port, libcurl does not; both are the absolute form.
  EXPECT_TRUE(echo.requestLine == "GET http://proxied.test/_probe/echo" ||
              echo.requestLine == "GET http://proxied.test:80/_probe/echo")
      << echo.requestLine;
}

TEST_F(Transport, BodyAboveTheBoundIsRefused) {
  Bytes body = httpRequest(share("/_probe/big?bytes=" + std::to_string((64 << 20) + 1)));
  EXPECT_EQ(body.size(), 0u);
  EXPECT_EQ(httpRequest(share("/_probe/big?bytes=300000")).size(), 300000u);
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
      Bytes body = page ? fetchPage(share(path)) : httpRequest(share(path));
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

TEST_F(PageFetch, GetWithItsOwnDefaultsAndRedirectsFollowed) {
  Text url = share("/_probe/redirect?to=%2F_probe%2Fecho");
  Text method = "anything";
  Text headers;
  Echo echo(fetchPage(url, method, {}, headers));
  EXPECT_EQ(method, "GET");
  EXPECT_EQ(echo.requestLine, "GET /_probe/echo");
  EXPECT_EQ(echo.value("User-Agent"), net::kPageUserAgent);
  EXPECT_EQ(echo.value("Accept-Language"), "zh-cn");
  EXPECT_TRUE(echo.value("Accept").ends_with("application/msword, */*"));
  EXPECT_EQ(headers.substr(headers.find("Referer: ")),
            "Referer: " + url + "\r\nAccept-Language: zh-cn\r\n");
}

TEST_F(PageFetch, PostSendsTheTextWithTypeAndLength) {
  Text method = "POST";
  Text headers = "X-Caller: 1\r\n";
  Echo echo(fetchPage(share("/_probe/echo"), method, {}, headers, Text("q=%D6%D0")));
  EXPECT_EQ(echo.requestLine, "POST /_probe/echo");
  EXPECT_EQ(echo.body, "q=%D6%D0");
  EXPECT_EQ(echo.value("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(echo.value("Content-Length"), "8");
  EXPECT_EQ(echo.value("X-Caller"), "1");
}

TEST_F(PageFetch, RawHeadersOnlyWhenSuppliedAndCookiesSharedWithTheStore) {
  Text name = unique("paged");
  Text raw;
  fetchPage(share("/_probe/cookie?set=" + name + "%3D1%3B+path%3D%2F"), {}, {}, {}, {}, raw);
  EXPECT_TRUE(raw.starts_with("HTTP/1.1 200 OK\r\n")) << raw;
  EXPECT_NE(Echo(httpRequest(share("/_probe/echo"))).value("Cookie").find(name + "=1"), Text::npos);

  Text big;
  fetchPage(share("/_probe/headers?bytes=2000"), {}, {}, {}, {}, big);
  EXPECT_EQ(big, Text(1024, ' '));
}

TEST_F(PageFetch, EventsAreHandledWhileTheBodyArrives) {
  pump::bindGuiThread();
  bool ran = false;
  pump::post([&] { ran = true; });
  Text body = fetchPage(share("/_probe/big?bytes=100000"));
  EXPECT_EQ(body.size(), 100000u);
  EXPECT_TRUE(ran);
}

struct Resolved {
  Text message;
  Text name = "name?", size = "size?", sharer = "sharer?", time = "time?", address = "address?";
};

Resolved resolve(const Text& link, const Text& code) {
  Resolved r;
  r.message = resolveShareLink(link, code, r.name, r.size, r.sharer, r.time, r.address);
  return r;
}

TEST_F(Resolver, HappyPathGivesTheFieldsAndAWorkingAddress) {
  Resolved r = resolve(share("/c0ok"), "a&b=1");  // only a form-encoded code matches
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(r.address, at(packagePort, "/files/Ahri3.zip"));
  EXPECT_EQ(r.name, gbk("阿狸.zip"));
  EXPECT_EQ(r.size, "300.0K");
  EXPECT_EQ(r.sharer, "sk***@example.com");
  EXPECT_EQ(r.time, "2014-06-18 21:40");
  Bytes package = httpRequest(r.address);
  ASSERT_EQ(package.size(), 256u * 1200);
  EXPECT_EQ(static_cast<unsigned char>(package[1000]), 1000 % 256);

  // The transport's store now holds this share's session; a second
  // resolution in the same process must not trip over it.
  Resolved again = resolve(share("/c0ok"), "a&b=1");
  EXPECT_EQ(again.address, r.address);
}

TEST_F(Resolver, FailuresBeforeThePageLeaveTheOutputsAlone) {
  struct Case {
    const char* link;
    const char* code;
    const char* message;  // UTF-8
  } cases[] = {
      {"/c0stay", "1", "错误!"},        {"/c0nonode", "1", "错误!"},
      {"/c0ok", "wrong", "提取码错误"}, {"/c0reject", "1", "提取码错误"},
      {"/c0nocookie", "1", "错误!"},
  };
  for (const Case& c : cases) {
    Resolved r = resolve(share(c.link), c.code);
    EXPECT_EQ(r.message, gbk(c.message)) << c.link;
    EXPECT_EQ(r.name, "name?") << c.link;
    EXPECT_EQ(r.time, "time?") << c.link;
    EXPECT_EQ(r.address, "address?") << c.link;
  }
}

TEST_F(Resolver, UnreachableServiceIsAnError) {
  Resolved r = resolve("http://127.0.0.1:1/c0ok", "1");
  EXPECT_EQ(r.message, gbk("错误!"));
  EXPECT_EQ(r.address, "address?");
}

TEST_F(Resolver, FailuresAfterThePageLeaveTheAddressEmpty) {
  Resolved noNid = resolve(share("/c0nonid"), "1");
  EXPECT_EQ(noNid.address, "");
  EXPECT_EQ(noNid.message, gbk("文件不存在"));
  EXPECT_EQ(noNid.name, "Ahri3.zip");

  Resolved noUrl = resolve(share("/c0nourl"), "1");
  EXPECT_EQ(noUrl.address, "");
  EXPECT_EQ(noUrl.message, gbk("文件已被删除"));
}

TEST_F(Resolver, OnlyTheFirstThreeBackslashesGo) {
  Resolved r = resolve(share("/c0slashes"), "1");
  EXPECT_EQ(r.address, at(packagePort, "/files\\/Ahri3.zip"));
}

TEST_F(Resolver, LinkOutsideTheShareBaseSendsAnEmptyShortCode) {
  Resolved r = resolve("http://localhost:" + std::to_string(sharePort) + "/c0ok", "a&b=1");
  EXPECT_EQ(r.message, gbk("分享的文件不存在"));
  EXPECT_EQ(r.address, "address?");
}

}  // namespace
