#include <gtest/gtest.h>

#include <vector>

#include "base/text.h"
#include "remote/announcement.h"

using namespace pimsor;
using namespace pimsor::remote;

TEST(Announcement, DecodePageText) {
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
      {"no blocks at all", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    Announcement a = readAnnouncement(c.page);
    EXPECT_EQ(a.publishedVersion, c.version) << c.page;
    EXPECT_EQ(a.text, c.text) << c.page;
    EXPECT_EQ(a.page, decodePageText(c.page));
  }
}

TEST(Announcement, VersionGate) {
  const std::string message =
      gbk("当前版本已过期，请到测试群下载最新版本！\r\n23：00-"
          "7：00无法接受加群处理\r\n测试群号：580314926");
  for (const std::string version : {"0.1", "0.2", "", " 0.1", "0.1\r\n", "0.10", "0.1 "}) {
    std::vector<std::string> seen;
    VersionGateActions actions{
        [&](const Text& text, const Text& title) {
          seen.push_back("message:" + text + "|" + title);
        },
        [&] { seen.push_back("destroy"); },
        [&] { seen.push_back("reveal"); },
    };
    const bool accepted = checkVersion(version, actions);
    if (version == "0.1") {
      EXPECT_TRUE(accepted);
      EXPECT_EQ(seen, std::vector<std::string>{"reveal"});
    } else {
      EXPECT_FALSE(accepted) << '"' << version << '"';
      EXPECT_EQ(seen,
                (std::vector<std::string>{"message:" + message + "|" + gbk("提示"), "destroy"}))
          << '"' << version << '"';
    }
  }
}
