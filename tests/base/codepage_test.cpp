#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/text.h"

using namespace pimsor;

// The same bytes must come out of iconv natively and of Win32 under Wine.
TEST(Codepage, GbkRoundTripsThroughUtf16AndUtf8) {
  const std::string gbkBytes = "\xD3\xA2\xD0\xDB\xC1\xAA\xC3\xCB";  // 英雄联盟
  EXPECT_EQ(codepage::gbkToUtf16(gbkBytes), u"英雄联盟");
  EXPECT_EQ(codepage::utf16ToGbk(u"英雄联盟"), gbkBytes);
  EXPECT_EQ(utf8(gbkBytes), "英雄联盟");
  EXPECT_EQ(codepage::utf16ToGbk(u"\u0E01"), "?");  // absent from the GBK code page
  EXPECT_EQ(gbk("访问密码").size(), 8u);
  EXPECT_EQ(utf8(gbk("暗裔剑魔 A")), "暗裔剑魔 A");
}

TEST(Codepage, TrailByteThatLooksLikeBackslashSurvives) {
  // 0x5C as a trail byte: the first byte pair of "\x81\x5C" is one character.
  std::u16string w = codepage::gbkToUtf16("\x81\x5C");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(codepage::utf16ToGbk(w), "\x81\x5C");
}

TEST(Codepage, EmptyAndAscii) {
  EXPECT_EQ(codepage::gbkToUtf16(""), u"");
  EXPECT_EQ(gbk("C:\\Skin"), "C:\\Skin");
}
