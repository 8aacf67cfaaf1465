// Breaking a label's text into lines: a monospaced measure where a Chinese
// character is two units wide and any other one.
#include "form/line_break.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/text.h"

namespace pimsor::form {
namespace {

int monospaced(std::u16string_view s) {
  int w = 0;
  for (char16_t c : s) {
    if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the pair's second half
    w += c < 0x2E80 ? 1 : 2;
  }
  return w;
}

std::vector<std::string> linesOf(const char* utf8, int width) {
  std::vector<std::string> out;
  for (const std::u16string& line : breakLines(codepage::gbkToUtf16(gbk(utf8)), width, &monospaced))
    out.push_back(codepage::utf16ToUtf8(line));
  return out;
}

using Lines = std::vector<std::string>;

TEST(BreakLines, Table) {
  struct Case {
    const char* text;
    int width;
    Lines lines;
  } cases[] = {
      // Fits: as it stands, spaces and all.
      {"请稍等 ", 8, {"请稍等 "}},
      {"", 8, {""}},
      // Between any two Chinese characters, as late as fits.
      {"皮肤包的格式不受支持", 12, {"皮肤包的格式", "不受支持"}},
      // Just after a clause's punctuation when the line count allows it.
      {"皮肤包的格式不受支持，请到官群反馈该问题。",
       24,
       {"皮肤包的格式不受支持，", "请到官群反馈该问题。"}},
      {"修改失败：无法写入 ClientZips.txt，请关闭游戏，并确认该文件不是只读的。",
       40,
       {"修改失败：无法写入 ClientZips.txt，", "请关闭游戏，并确认该文件不是只读的。"}},
      {"甲乙：丙丁戊己庚辛", 12, {"甲乙：", "丙丁戊己庚辛"}},
      // ... but not at the price of one more line.
      {"甲乙：丙丁戊己庚辛壬", 10, {"甲乙：丙丁", "戊己庚辛壬"}},
      // A run of ASCII stays whole; the space at the break goes.
      {"无法识别 ClientZips.txt 的格式", 22, {"无法识别", "ClientZips.txt 的格式"}},
      {"无法识别ClientZips.txt的格式", 21, {"无法识别", "ClientZips.txt的格式"}},
      // Closing punctuation never starts a line; opening never ends one.
      {"甲乙丙丁。戊", 8, {"甲乙丙", "丁。戊"}},
      {"甲乙丙《丁戊》", 8, {"甲乙丙", "《丁戊》"}},
      // Its own line breaks stay; each line breaks alike.
      {"修改完成！\r\n甲乙丙丁戊己", 10, {"修改完成！", "甲乙丙丁戊", "己"}},
      {"甲\n\n乙", 8, {"甲", "", "乙"}},
      // What cannot break and is wider than a line is cut where it must be.
      {"甲 ABCDEFGHIJ", 4, {"甲", "ABCD", "EFGH", "IJ"}},
      {"甲乙", 1, {"甲", "乙"}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.text, c.width), c.lines) << c.text;
}

TEST(BreakLines, APairOfSurrogatesIsOneCharacter) {
  const std::u16string text = u"甲\U00020000\U00020001乙";
  const std::vector<std::u16string> lines = breakLines(text, 4, &monospaced);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"甲\U00020000", u"\U00020001乙"}));
  EXPECT_EQ(breakLines(u"\U00020000\U00020001", 1, &monospaced),
            (std::vector<std::u16string>{u"\U00020000", u"\U00020001"}));
}

}  // namespace
}  // namespace pimsor::form
