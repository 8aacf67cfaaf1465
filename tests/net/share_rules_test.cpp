// The resolver's text helpers, the message decoder and the deployment
// file's reading.
#include <gtest/gtest.h>

#include <vector>

#include "base/failures.h"
#include "base/files.h"
#include "net/deployment.h"
#include "net/script_text.h"
#include "net/share_resolver.h"
#include "support/temp_dir.h"

using namespace pimsor;

namespace {

// textAfterLast gives the text after the last match of the marker, and textBefore the text before
// it; both are empty when the marker is absent. The "a LK b" row shows the match is
// case-sensitive.
TEST(ShareText, AfterLastAndBefore) {
  struct Case {
    const char* text;
    const char* marker;
    const char* afterLast;
    const char* before;
  } cases[] = {
      {"http://s.test/c0abc", "http://s.test/", "c0abc", ""},
      {"http://s.test/http://s.test/x", "http://s.test/", "x", ""},
      {"http://s.test/c0abc", "http://other.test/", "", ""},
      {"http://n.test/n1/lk/c0abc", "lk", "/c0abc", "http://n.test/n1/"},
      {"a LK b", "lk", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textAfterLast(c.text, c.marker), c.afterLast) << c.text;
    EXPECT_EQ(textBefore(c.text, c.marker), c.before) << c.text;
  }
}

// count caps the replacements, where negative means all and 0 none. start is a 1-based position,
// so start 3 leaves the "A" at 2 alone. The pairs run one after another on the result, so "abc"
// becomes "bbc" and then "ccc". Inserted text is not searched again, so "aaa" with two a→aa gives
// "aaaaa". An empty search text changes nothing.
TEST(ShareText, ReplaceManyCountsStartAndCase) {
  struct Case {
    const char* text;
    int count;  // negative: all
    int start;
    bool caseSensitive;
    std::vector<Replacement> pairs;
    const char* result;
  } cases[] = {
      {"http:\\/\\/a\\/b\\/c", 3, 1, false, {{"\\", ""}}, "http://a/b\\/c"},
      {"http:\\/\\/a", 3, 1, false, {{"\\", ""}}, "http://a"},
      {"a\\b\\c\\d\\e", -1, 1, false, {{"\\", ""}}, "abcde"},
      {"a\\b\\c", 0, 1, false, {{"\\", ""}}, "a\\b\\c"},
      {"xAxax", -1, 3, false, {{"a", "-"}}, "xAx-x"},
      {"xAxax", -1, 1, false, {{"a", "-"}}, "x-x-x"},
      {"xAxax", -1, 1, true, {{"a", "-"}}, "xAx-x"},
      {"abc", -1, 1, false, {{"a", "b"}, {"b", "c"}}, "ccc"},
      {"aaa", 2, 1, false, {{"a", "aa"}}, "aaaaa"},
      {"abc", -1, 1, false, {{"", "x"}}, "abc"},
  };
  for (const Case& c : cases) {
    // The pairs are passed as a braced list, so each of the two sizes used needs a call of its
    // own.
    Text result =
        c.pairs.size() == 1
            ? replaceMany(c.text, c.count, c.start, c.caseSensitive, {c.pairs[0]})
            : replaceMany(c.text, c.count, c.start, c.caseSensitive, {c.pairs[0], c.pairs[1]});
    EXPECT_EQ(result, c.result) << c.text;
  }
}

// Letters, digits and "*-._" stay, a blank becomes '+', and every other byte, '~' and GBK bytes
// included, becomes '%' with two upper-case hex digits. For example, "a b+" becomes "a+b%2B".
TEST(ShareText, FormEncoding) {
  struct Case {
    const char* value;
    const char* encoded;
  } cases[] = {
      {"abcXYZ019", "abcXYZ019"}, {"a&b=c", "a%26b%3Dc"}, {"a b+", "a+b%2B"},
      {"*-._~", "*-._%7E"},       {"\xD6\xD0", "%D6%D0"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(net::formEncode(c.value), c.encoded) << c.value;
}

TEST(ScriptText, UnescapesLikeAScriptStringThenUnescape) {
  struct Case {
    std::string text;
    std::string decoded;  // UTF-8, compared in GBK
  } cases[] = {
      {"", ""},
      {"it's\r\n\\u4e2d", "it's\r\n中"},
      {"\\u5bc6\\u7801", "密码"},
      {"\\u5BC6", "密"},
      {"http:\\/\\/a\\/b", "http://a/b"},
      {"a\\\"b\\\\c", "a\"b\\c"},
      {"%41%u0042%zz%u12", "AB%zz%u12"},
      {"\\x41\\101\\t", "A\x41\t"},
      {"\\\\u4e2d", "中"},  // the escaped backslash's "\u" is an escape as well
      {"\ra", "a"},
      {"\r\n\r\nx", "\r\n\r\nx"},
      {"\xA1\xAF", "'"},  // the right single quotation mark in GBK
      {"%u2019", "'"},
      {"{$}", "\r\n"},
  };
  // The expected text is written in UTF-8 and converted with gbk() before the compare.
  for (const Case& c : cases) EXPECT_EQ(unescapeScriptText(c.text), gbk(c.decoded)) << c.text;
}

TEST(ScriptText, TextThatIsNoLiteralComesBackUndecoded) {
  for (const char* text : {"trailing\\", "lone\nbreak", "lone\rbreak \\u4e2d", "\\x4", "a\\\nb"})
    EXPECT_EQ(unescapeScriptText(text), text) << text;
}

TEST(ScriptText, WorksOnCharactersNotBytes) {
  // 0x5C is a trail byte of this GBK character, not a backslash.
  const std::string gbkWithBackslashTrail = "\x95\x5Cu4e2d";
  // The input must come back untouched, so the scan has to step over each two-byte character
  // whole.
  EXPECT_EQ(unescapeScriptText(gbkWithBackslashTrail), gbkWithBackslashTrail);
}

// Only the [deployment] section is read. Keys match in any case, blanks around '=' are trimmed,
// and an empty value, a missing key or an empty file gives the default.
TEST(Deployment, ValuesFromTheSectionOrTheDefault) {
  const char* ini =
      "[other]\r\nshare_host=wrong\r\n[deployment]\r\nshare_host = 127.0.0.1:8080\r\n"
      "home_page_host=\r\n";
  EXPECT_EQ(deployment::valueIn(ini, "share_host", "d"), "127.0.0.1:8080");
  EXPECT_EQ(deployment::valueIn(ini, "SHARE_HOST", "d"), "127.0.0.1:8080");
  EXPECT_EQ(deployment::valueIn(ini, "home_page_host", "d"), "d");
  EXPECT_EQ(deployment::valueIn(ini, "catalogue_link", "built-in"), "built-in");
  EXPECT_EQ(deployment::valueIn("", "share_host", "d"), "d");
}

// Limits from 1 s to 10 min and a low speed from 1 byte to 1 MiB, clamped
// to the nearest bound; a package limit above 0, else the built-in one; a
// value that is no number takes the built-in one. The failure log says so
// once.
TEST(Deployment, SettingsInRangeOrTheBuiltInOnes) {
  pimsor::test::TempDir dir;
  // The failure log goes to a file in the temporary folder, so each row can read back what was
  // logged.
  failures::useFile(dir.path() / "pimsor.log");
  // The low speed's upper bound grows with the idle limit: 4096 bytes for 1000 ms and 81920 for
  // the default 20000 ms. A negative number is clamped, a non-number such as "3s" takes the
  // built-in value, and a number too long to read is clamped to the top bound.
  struct Case {
    const char* ini;
    int connectMs, idleMs;
    int64_t lowSpeedBytes, maxPackageBytes;
    const char* logged;
  } cases[] = {
      {"", 10000, 20000, 1024, int64_t(2) << 30, ""},
      {"[deployment]\r\nconnect_timeout_ms=2500\r\nreceive_timeout_ms = 1000\r\n"
       "low_speed_bytes=1\r\nmax_package_bytes=5000000000\r\n",
       2500, 1000, 1, 5000000000, ""},
      {"[deployment]\r\nreceive_timeout_ms=600000\r\nlow_speed_bytes=1048576\r\n", 10000, 600000,
       1048576, int64_t(2) << 30, ""},
      // The drip rule's floor is at most 4 KiB a second.
      {"[deployment]\r\nreceive_timeout_ms=1000\r\nlow_speed_bytes=1048576\r\n", 10000, 1000, 4096,
       int64_t(2) << 30, "low_speed_bytes=1048576 is not within 1 to 4096; 4096 is used"},
      {"[deployment]\r\nlow_speed_bytes=81920\r\n", 10000, 20000, 81920, int64_t(2) << 30, ""},
      {"[deployment]\r\nreceive_timeout_ms=999\r\n", 10000, 1000, 1024, int64_t(2) << 30,
       "deployment.ini: receive_timeout_ms=999 is not within 1000 to 600000; 1000 is used"},
      {"[deployment]\r\nconnect_timeout_ms=600001\r\n", 600000, 20000, 1024, int64_t(2) << 30,
       "connect_timeout_ms=600001 is not within 1000 to 600000; 600000 is used"},
      {"[deployment]\r\nreceive_timeout_ms=-5\r\nconnect_timeout_ms=3s\r\n", 10000, 1000, 1024,
       int64_t(2) << 30, "connect_timeout_ms=3s is not within 1000 to 600000; 10000 is used"},
      {"[deployment]\r\nconnect_timeout_ms=99999999999999999999\r\nlow_speed_bytes=0\r\n", 600000,
       20000, 1, int64_t(2) << 30, "low_speed_bytes=0 is not within 1 to 81920; 1 is used"},
      {"[deployment]\r\nmax_package_bytes=-1\r\n", 10000, 20000, 1024, int64_t(2) << 30,
       "max_package_bytes=-1 is not within"},
      {"[other]\r\nconnect_timeout_ms=1\r\n", 10000, 20000, 1024, int64_t(2) << 30, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    // The log is removed for each row, so the once-only check sees that row's lines alone.
    files::removeFile(dir.text("pimsor.log"));
    // Reading the same file twice makes a second log line possible, which the find and rfind check
    // then catches.
    for (int twice = 0; twice < 2; ++twice) {
      net::Timeouts t = deployment::timeoutsIn(c.ini);
      EXPECT_EQ(t.connectMs, c.connectMs);
      EXPECT_EQ(t.idleMs, c.idleMs);
      EXPECT_EQ(t.lowSpeedBytes, c.lowSpeedBytes);
      EXPECT_EQ(deployment::maxPackageBytesIn(c.ini), c.maxPackageBytes);
    }
    std::string log = files::readAll(dir.text("pimsor.log"));
    // An empty expected text asks for an empty log. Otherwise the text must appear, and find equal
    // to rfind means it appears once.
    if (*c.logged) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
      EXPECT_EQ(log.find(c.logged), log.rfind(c.logged)) << "once only: " << log;
    } else {
      EXPECT_EQ(log, "");
    }
  }
}

// The built-in limit is 4 GiB, and 8589934592 is accepted as 8 GiB. A limit of 0, or a text such
// as "4G" that is no number, falls back to the built-in limit.
TEST(Deployment, InflatedSizeLimitOrTheBuiltInOne) {
  const int64_t builtIn = int64_t(4) << 30;
  EXPECT_EQ(deployment::maxInflatedBytesIn(""), builtIn);
  EXPECT_EQ(deployment::maxInflatedBytesIn("[deployment]\r\nmax_inflated_bytes=8589934592\r\n"),
            int64_t(8) << 30);
  EXPECT_EQ(deployment::maxInflatedBytesIn("[deployment]\r\nmax_inflated_bytes=0\r\n"), builtIn);
  EXPECT_EQ(deployment::maxInflatedBytesIn("[deployment]\r\nmax_inflated_bytes=4G\r\n"), builtIn);
}

}  // namespace
