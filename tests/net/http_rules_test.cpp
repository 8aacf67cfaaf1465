// The request engine's rules, each as a table of cases.
#include <gtest/gtest.h>

#include "net/address_cases.h"
#include "net/http_request.h"
#include "net/http_transport.h"

using namespace pimsor;

namespace {

// Each row expects splitUrl to lower the host, to default the port to 80 without a scheme or with
// http and to 443 with https, and to turn an empty path into "/". A port like "abc" or 99999 comes
// back as 0 while the path is kept, and the empty URL yields an empty host, 80 and "/".
TEST(UrlSplitting, HostPortAndPath) {
  test::expectAddressParts(
      splitUrl, {
                    {"host.test/a/b?x=1", "host.test", 80, "/a/b?x=1"},
                    {"HTTPS://HOST.test:8443", "host.test", 8443, "/"},
                    {"https://secure.test/x", "secure.test", 443, "/x"},
                    {"http://Host.Test:8080/Path/A?Q=B", "host.test", 8080, "/Path/A?Q=B"},
                    {"http://h.test", "h.test", 80, "/"},
                    {"http://h.test:abc/p", "h.test", 0, "/p"},
                    {"http://h.test:99999/p", "h.test", 0, "/p"},
                    {"", "", 80, "/"},
                });
}

// Each row pins the whole flag word for a scheme, a cookie jar choice and a redirect choice, so a
// change to any bit of it fails with the URL named.
TEST(RequestFlags, FromSchemeJarAndRedirect) {
  struct Case {
    const char* url;
    bool jar;
    bool noRedirect;
    uint32_t flags;
  } cases[] = {
      {"host.test/a/b?x=1", false, false, 0x80004010},
      {"HTTPS://HOST.test:8443", false, false, 0x80800010},
      {"http://host.test/", true, false, 0x80084010},
      {"http://host.test/", false, true, 0x80204010},
      {"https://host.test/", true, true, 0x80A80010},
  };
  // The URL streamed after the check is printed only on failure, telling which row broke.
  for (const Case& c : cases)
    EXPECT_EQ(net::requestFlags(c.url, c.jar, c.noRedirect), c.flags) << c.url;
}

// The header name is matched in any case and the value is trimmed of blanks at both ends, while an
// inner blank stays, as "T 2" shows. Without such a line, or with empty headers, the default agent
// is used.
TEST(RequestHeaders, UserAgentFromTheCallersLineIgnoringCase) {
  struct Case {
    const char* headers;
    std::string_view agent;
  } cases[] = {
      {"", net::kDefaultUserAgent},
      {"Accept: x", net::kDefaultUserAgent},
      {"User-Agent: T", "T"},
      {"user-agent: T", "T"},
      {"Accept: x\r\nUser-Agent:  T 2  \r\nX: y", "T 2"},
      // The last line's value ends there; the lines before it stay out.
      {"Accept: x\r\nUser-Agent: T", "T"},
  };
  for (const Case& c : cases) EXPECT_EQ(net::requestUserAgent(c.headers), c.agent) << c.headers;
}

// The missing Referer (the request URL), Accept, Accept-Language and Content-Type lines are added
// in that order after the caller's text, joined by CRLF with no trailing CRLF. Names match
// case-sensitively, so "accept:" still gets an Accept line. Non-empty cookies always add a Cookie
// line last, even beside the caller's own.
TEST(RequestHeaders, DefaultsCompletedCaseSensitively) {
  // The same URL is the request target and the expected Referer value.
  const char* url = "http://host.test/p";
  struct Case {
    const char* headers;
    const char* cookies;
    const char* completed;
  } cases[] = {
      {"", "",
       "Referer: http://host.test/p\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      {"accept: text/html", "",
       "accept: text/html\r\nReferer: http://host.test/p\r\nAccept: */*\r\nAccept-Language: "
       "zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      {"Referer: r\r\nAccept: a\r\nAccept-Language: en\r\nContent-Type: t", "a=1; b=2",
       "Referer: r\r\nAccept: a\r\nAccept-Language: en\r\nContent-Type: t\r\nCookie: a=1; b=2"},
      {"Cookie: x=1\r\nReferer: r\r\nAccept: a\r\nAccept-Language: en\r\nContent-Type: t", "y=2",
       "Cookie: x=1\r\nReferer: r\r\nAccept: a\r\nAccept-Language: en\r\nContent-Type: "
       "t\r\nCookie: y=2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(net::completedRequestHeaders(c.headers, url, c.cookies), c.completed) << c.headers;
}

// Set-Cookie values are cut at their first ';' and joined by "; ", and an empty value leaves an
// empty piece, giving "; b=2". The last Location line wins, trimmed. Lower-case names are not
// read, and a Content-Location value is still taken as the location.
TEST(AnswerHeaders, SetCookieAndLocationLines) {
  struct Case {
    const char* raw;
    const char* newCookies;
    const char* location;  // nullptr: no Location line
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2; HttpOnly\r\n\r\n",
       "a=1; b=2", nullptr},
      {"HTTP/1.1 302 Found\r\nLocation: http://x:81/1\r\nLocation:  http://x/2 \r\n\r\n", "",
       "http://x/2"},
      // A cookie without attributes is still a cookie.
      {"HTTP/1.1 200 OK\r\nSet-Cookie: s=v\r\n\r\n", "s=v", nullptr},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: ; path=/\r\nSet-Cookie: b=2;\r\n\r\n", "; b=2", nullptr},
      {"HTTP/1.1 200 OK\r\nset-cookie: a=1; path=/\r\nlocation: /x\r\n\r\n", "", nullptr},
      {"HTTP/1.1 200 OK\r\nContent-Location: /y\r\n\r\n", "", "/y"},
      {"", "", nullptr},
  };
  for (const Case& c : cases) {
    net::AnswerHeaderLines lines = net::readAnswerHeaderLines(c.raw);
    EXPECT_EQ(lines.newCookies, c.newCookies) << c.raw;
    // Presence is checked on its own, so a missing location fails cleanly before any dereference
    // below.
    EXPECT_EQ(lines.location.has_value(), c.location != nullptr) << c.raw;
    if (c.location && lines.location) {
      EXPECT_EQ(*lines.location, c.location) << c.raw;
    }
  }
}

// A block must be strictly shorter than its buffer: 4999 bytes fit 5000 and 5000 do not. A missing
// block stays missing and an empty one stays empty.
TEST(AnswerHeaders, BlockMustFitItsBufferWithRoomForTheEnd) {
  // A block as large as the whole header buffer, made only of blanks.
  const Text blanks(net::kHeaderBlockCapacity, ' ');
  EXPECT_EQ(net::headerBlockWithin(Text(4999, 'h'), 5000), Text(4999, 'h'));
  EXPECT_EQ(net::headerBlockWithin(Text(5000, 'h'), 5000), std::nullopt);
  EXPECT_EQ(net::headerBlockWithin(std::nullopt, 5000), std::nullopt);
  EXPECT_EQ(net::headerBlockWithin(Text(), 5000), "");
  // A block of blanks yields no cookies and no location.
  net::AnswerHeaderLines lines = net::readAnswerHeaderLines(blanks);
  EXPECT_EQ(lines.newCookies, "");
  EXPECT_FALSE(lines.location);
}

// Afterwards the jar holds the fresh pairs first, then the old pairs whose names the fresh ones
// lack. Pairs valued "deleted" are dropped along with the old pair of that name, and repeats keep
// their first value. For example, "a=1; c=3" plus "a=9; c=deleted" leaves "a=9". Names and values
// are trimmed, so "x = 1" becomes "x=1". The fresh text is rejoined with ";" and no blank, keeping
// its repeats and deletions.
TEST(Cookies, MergeKeepsFreshFirstDropsDeletedAndDuplicates) {
  struct Case {
    const char* jar;
    const char* fresh;
    const char* jarAfter;
    const char* freshAfter;
  } cases[] = {
      {"a=1; c=3", "a=9; c=deleted", "a=9", "a=9;c=deleted"},
      {"", "a=1; b=2", "a=1; b=2", "a=1;b=2"},
      {"a=1; b=2", "", "a=1; b=2", ""},
      {"", "", "", ""},
      {"x = 1; y=2", "y=3", "y=3; x=1", "y=3"},
      {"a=1", "b=2; b=2", "b=2; a=1", "b=2;b=2"},
      {"a=1; a=1; b=2", "", "a=1; b=2", ""},
      {"a=1; a=2", "", "a=1", ""},
      {"a=1; b=2", "b=2; a=deleted", "b=2", "b=2;a=deleted"},
      {"k; a=1", "k", "k; a=1", "k"},
      {"a=1", "x=deleted", "a=1", "x=deleted"},
  };
  for (const Case& c : cases) {
    // Copies are made because mergeCookies rewrites both of its arguments.
    Text jar = c.jar, fresh = c.fresh;
    mergeCookies(jar, fresh);
    EXPECT_EQ(jar, c.jarAfter) << c.jar << " + " << c.fresh;
    EXPECT_EQ(fresh, c.freshAfter) << c.jar << " + " << c.fresh;
  }
}

// Passing one variable as both arguments must still work: repeats and deleted pairs go, and blanks
// are trimmed.
TEST(Cookies, MergeOfOneVariableWithItselfCleansIt) {
  Text jar = "a=1; b = 2; a=1; c=deleted";
  mergeCookies(jar, jar);
  EXPECT_EQ(jar, "a=1; b=2");
}

// Repeated pieces are dropped and the first ones kept. "a=1;a=1" has no "; " in it, so it is one
// piece and stays whole.
TEST(Cookies, UniqueJoinKeepsFirstOccurrences) {
  EXPECT_EQ(uniqueJoin("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(uniqueJoin("", "; "), "");
  EXPECT_EQ(uniqueJoin("a=1;a=1", "; "), "a=1;a=1");
}

TEST(HeaderText, TextAfterColon) {
  struct Case {
    const char* text;
    const char* after;
  } cases[] = {
      {"Location:  http://x:1/  ", "http://x:1/"}, {"no colon", ""}, {"a:", ""}, {":b", "b"}};
  for (const Case& c : cases) EXPECT_EQ(textAfterColon(c.text), c.after) << c.text;
}

}  // namespace
