// Texts compared the way Windows compares file names.
#include <gtest/gtest.h>

#include "base/text.h"

using namespace pimsor;

namespace {

TEST(SameAnyCase, IgnoresAsciiLetterCaseOnGbkCharacterBoundaries) {
  struct Case {
    const char* name;
    Text a, b;
    bool same;
  } cases[] = {
      {"the same", "Ahri3.zip", "Ahri3.zip", true},
      {"ASCII letters in either case", "AHRI3.Zip", "ahri3.zIP", true},
      {"lengths differ", "Ahri3.zip", "Ahri3.zi", false},
      {"empty", "", "", true},
      {"no letter folds onto a sign", "a[", "A{", false},
      {"Chinese names alike", gbk("皮肤包"), gbk("皮肤包"), true},
      // 0x81 0x41 and 0x81 0x61 are two characters: a trail byte is never
      // a letter, though it has a letter's value.
      {"trail bytes as they are", "\x81\x41", "\x81\x61", false},
      {"a letter after a double-byte character folds", gbk("英雄") + "A", gbk("英雄") + "a", true},
      {"a lone lead byte at the end", "a\x81", "A\x81", true},
      {"not at all", gbk("清单"), gbk("皮肤"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sameAnyCase(c.a, c.b), c.same) << c.name;
    EXPECT_EQ(sameAnyCase(c.b, c.a), c.same) << c.name << " (the other way round)";
  }
}

}  // namespace
