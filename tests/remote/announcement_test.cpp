/*
 * Tests how the announcement page is read. decodePageText turns the fetched bytes, percent escapes
 * included, into GBK text, and readAnnouncement pulls the version and content blocks out of that
 * text. checkVersion decides from the published version whether the program goes on. The version
 * gate is observed through three callbacks that record their calls in order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/text.h"
#include "remote/announcement.h"

using namespace pimsor;
using namespace pimsor::remote;

TEST(Announcement, DecodePageText) {
  // Escapes decode to bytes read as UTF-8, so upper- and lower-case hex give the same character. A
  // malformed escape or a lone percent sign is kept as written.
  const struct {
    std::string page;
    std::string text;
  } cases[] = {
      {"%E5%85%AC", gbk("公")},
      {"%e5%85%ac", gbk("公")},
      {"%41%4a", "AJ"},
      {"a+b", "a+b"},    // no form decoding
      {"a%00b", "ab"},   // an escaped NUL adds nothing
      {"100%", "100%"},  // a stray percent sign stays
      {"%zz%4", "%zz%4"},
      {"%2541", "%41"},                      // decoded once only
      {"英雄%E8%81%94盟", gbk("英雄联盟")},  // raw UTF-8 and escapes mix
      {"[Content]a\r\nb", "[Content]a\r\nb"},
      {std::string("ab\0cd", 5), "ab"},  // the page's own NUL ends it
      {"\xFF", "?"},                     // ill-formed UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(decodePageText(c.page), c.text) << c.page;
}

TEST(Announcement, ReadsVersionAndContent) {
  const struct {
    std::string page;
    std::string version;
    std::string text;
    // versionFound defaults to true; only cases with no complete version block set it false.
    bool versionFound = true;
  } cases[] = {
      {"<p>[Current version]0.1[Current version/]</p>[Content]Hello%0D%0Aworld[Content/]", "0.1",
       "Hello\r\nworld"},
      {"[CURRENT VERSION]0.1[CURRENT VERSION/][content]x[CONTENT/]", "0.1", "x"},
      {"[Current version] 0.1[Current version/]", " 0.1", ""},
      {"[Content]%E5%85%AC%E5%91%8A[Content/][Current version]0.2[Current version/]", "0.2",
       gbk("公告")},
      {"[Current version]0.1[Current version/][Current version]0.2[Current version/]"
       "[Content]first[Content/][Content]second[Content/]",
       "0.1", "first"},
      {"%5BCurrent version%5D0.1%5BCurrent version/%5D", "0.1", ""},  // escaped markers
      {"[Current version][Current version/]", "", ""},                // read, and empty
      {"[Current version/]0.1[Current version]", "", "", false},
      {"[Current version]0.1", "", "", false},
      {"<h1>404 Not Found</h1>", "", "", false},
      {"no blocks at all", "", "", false},
      {"", "", "", false},
  };
  for (const auto& c : cases) {
    // Block names match in any case and only the first block of each kind counts; the version is
    // taken verbatim, blanks included.
    Announcement a = readAnnouncement(c.page);
    EXPECT_EQ(a.publishedVersion, c.version) << c.page;
    EXPECT_EQ(a.text, c.text) << c.page;
    // page holds the whole decoded page, which is why markers written as escapes are still found.
    EXPECT_EQ(a.page, decodePageText(c.page));
    EXPECT_EQ(a.versionFound, c.versionFound) << c.page;
  }
}

TEST(Announcement, VersionGate) {
  const std::string outdated =
      gbk("当前版本已过期，请到测试群下载最新版本！\r\n23：00-"
          "7：00无法接受加群处理\r\n测试群号：580314926");
  const std::string unreachable = gbk("无法连接服务器，请检查网络后重新打开程序。");
  const struct {
    std::optional<std::string> version;
    std::string message;  // empty: accepted
  } cases[] = {
      {"0.1", ""},           {"0.2", outdated},  {"", outdated},     {" 0.1", outdated},
      {"0.1\r\n", outdated}, {"0.10", outdated}, {"0.1 ", outdated}, {std::nullopt, unreachable},
  };
  // Only an exact "0.1" passes. Blanks, CRLF, 0.10 or an empty string get the outdated message,
  // and no version at all gets the unreachable one.
  for (const auto& c : cases) {
    const std::string name = c.version ? '"' + *c.version + '"' : "no version";
    std::vector<std::string> seen;
    VersionGateActions actions{
        [&](const Text& text, const Text& title) {
          seen.push_back("message:" + text + "|" + title);
        },
        [&] { seen.push_back("destroy"); },
        [&] { seen.push_back("reveal"); },
    };
    const bool accepted = checkVersion(c.version, actions);
    // On acceptance only reveal runs; otherwise the message with its title comes first, then
    // destroy.
    if (c.message.empty()) {
      EXPECT_TRUE(accepted);
      EXPECT_EQ(seen, std::vector<std::string>{"reveal"});
    } else {
      EXPECT_FALSE(accepted) << name;
      EXPECT_EQ(seen,
                (std::vector<std::string>{"message:" + c.message + "|" + gbk("提示"), "destroy"}))
          << name;
    }
  }
}
