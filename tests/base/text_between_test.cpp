/*
 * Runs textBetween over a table of cases, each a Cut naming itself, and checks the text found
 * after the before marker and ahead of the after marker, including empty markers, start positions,
 * letter case and GBK trail bytes.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "base/text_between.h"

using namespace pimsor;

struct Cut {
  const char* name;
  std::string text, before, after;
  // Counted from 1, with 0 also the beginning: in "<1><2>" a start of 3 begins the search at the
  // first '>', so the first '<' found opens "2".
  int start;
  bool matchCase;
  std::string expected;
};

TEST(TextBetween, Rules) {
  const Cut cases[] = {
      {"plain", "a<b>c", "<", ">", 0, false, "b"},
      {"markers adjacent", "ab", "a", "b", 0, false, ""},
      {"before missing", "abc", "x", "c", 0, false, ""},
      {"after missing", "abc", "a", "x", 0, false, ""},
      {"after searched behind before", "c a b c", "a", "c", 0, false, " b "},
      {"case ignored", "xKEYvalEND", "key", "end", 0, false, "val"},
      {"case asked", "xKEYvalEND", "key", "end", 0, true, ""},
      {"quote token", "value=\"abc\"", gbk("value=#引号"), gbk("#引号"), 0, false, "abc"},
      {"empty before cuts from the start", "abc", "", "c", 0, false, "ab"},
      {"empty after gives nothing", "abc", "a", "", 0, false, ""},
      {"empty text", "", "", "", 0, false, ""},
      {"start skips the first", "<1><2>", "<", ">", 3, false, "2"},
      {"start 1 is the beginning", "<1>", "<", ">", 1, false, "1"},
      {"start past the end", "<1>", "<", ">", 9, false, ""},
      {"before at the very end", "ab<", "<", ">", 0, false, ""},
      // 0xC1 0x41 is one character whose trail byte is 'A'.
      {"no match inside a character", "\xC1\x41" "1A2C", "A", "C", 0, false, "2"},
      {"trail bytes are not folded", "\xC1\x61z", "\xC1\x41", "z", 0, false, ""},
      {"chinese markers", gbk("英雄名称：亚索。"), gbk("名称："), gbk("。"), 0, false, gbk("亚索")},
  };
  // Each case's name is streamed with a failure, so one failing row names itself while the rest
  // still run.
  for (const Cut& c : cases)
    EXPECT_EQ(textBetween(c.text, c.before, c.after, c.start, c.matchCase), c.expected) << c.name;
}
