// The page fetch's own rules for addresses and headers.
#include <gtest/gtest.h>

#include "net/address_cases.h"
#include "net/page_fetch.h"

using namespace pimsor;

namespace {

// The rows cover only the http scheme or none at all, each giving port 80 unless a number is
// written. A port that is no number, such as "x", gives 0 with the path kept.
TEST(PageAddress, HostPortAndPath) {
  test::expectAddressParts(splitPageUrl,
                           {
                               {"host.test/notice?id=5", "host.test", 80, "/notice?id=5"},
                               {"HTTP://HOST.test/notice?id=5", "host.test", 80, "/notice?id=5"},
                               {"http://host.test:8080", "host.test", 8080, "/"},
                               {"Http://Host.Test:81/A?b=C", "host.test", 81, "/A?b=C"},
                               {"host.test", "host.test", 80, "/"},
                               {"host.test:x/p", "host.test", 0, "/p"},
                           });
}

// Names match in any case but need their blank, as in "Name: ". Each line ends in CRLF, and a
// caller text without one gets it added. Defaults follow in the order Accept, Referer,
// Accept-Language. A POST with a body adds Content-Type and a Content-Length of the given size.
TEST(PageHeaders, DefaultsCompletedIgnoringCase) {
  const std::string accept =
      "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
      "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
  const std::string url = "http://host.test/n";
  // The full set a bare request gets, in the order it is written.
  const std::string defaults = accept + "Referer: " + url + "\r\nAccept-Language: zh-cn\r\n";
  struct Case {
    std::string headers;
    bool postWithBody;
    size_t size;
    std::string completed;
  } cases[] = {
      {"", false, 0, defaults},
      {"accept: text/html\r\n", false, 0,
       "accept: text/html\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n"},
      {"REFERER: r\r\naccept-language: en\r\n", false, 0,
       "REFERER: r\r\naccept-language: en\r\n" + accept},
      // "Accept:" without its blank is not the Accept line.
      {"Accept:x\r\n", false, 0, "Accept:x\r\n" + defaults},
      {"", true, 5,
       defaults + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 5\r\n"},
      // A caller line without its own end is kept apart from ours.
      {"X-A: 1", false, 0, "X-A: 1\r\n" + defaults},
  };
  for (const Case& c : cases)
    EXPECT_EQ(net::completedPageHeaders(c.headers, url, c.postWithBody, c.size), c.completed)
        << c.headers;
}

}  // namespace
