#include <gtest/gtest.h>

#include <set>

#include "app/shell.h"
#include "browser/browser.h"
#include "form/memory_form.h"
#include "program/champions.h"

using namespace pimsor;
using namespace pimsor::design;

namespace {

int find(const char* utf8Text) {
  return findChampion(gbk(utf8Text));
}

// The names players say, written once in the table: none empty, none twice,
// and none that is another champion's caption or identifier, so each finds
// its own champion whole.
TEST(FindChampion, EveryCaptionSpokenNameAndIdentifierFindsItsChampion) {
  std::set<Text> seen;
  for (int i = 0; i < kChampionCount; ++i) {
    const Champion& c = championTable()[static_cast<size_t>(i)];
    SCOPED_TRACE(c.caption);
    const Text spoken = gbk(c.spokenName);
    ASSERT_FALSE(trim(spoken).empty());
    EXPECT_EQ(utf8(spoken), c.spokenName);  // every character has a GBK form
    for (const Text& field : {gbk(trim(c.caption)), spoken, Text(c.identifier)}) {
      EXPECT_TRUE(seen.insert(field).second) << utf8(field) << " is written twice";
      EXPECT_EQ(findChampion(field), i) << utf8(field);
    }
  }
  EXPECT_EQ(seen.size(), 3u * kChampionCount);
}

TEST(FindChampion, AnyPartOfATitleANameOrAnIdentifierInAnyCase) {
  struct Case {
    const char* text;
    int index;
  };
  for (const Case& c : {
           Case{"阿狸", 3},
           Case{"盖伦", 29},
           Case{"Ahri", 3},
           Case{"ahri", 3},
           Case{"AHRI", 3},
           Case{"妖狐", 3},           // the middle of a title
           Case{"九", 3},             // a title's start, the first in table order
           Case{"德玛西亚", 29},      // the first of three titles that begin so
           Case{"虚空", 15},          // 虚空恐惧 before 虚空行者
           Case{"之翼", 123},         // only 德玛西亚之翼 holds it
           Case{"vi", 106},           // a whole identifier beats Viktor's start
           Case{"劫", 116},           // a whole one-character name
           Case{"  Ahri ", 3},        // blanks around the text
           Case{"邪恶小法师 ", 104},  // the caption with its own blank
           Case{"", 0},               // an empty box: the first item
           Case{"  ", 0},
       }) {
    EXPECT_EQ(find(c.text), c.index) << c.text;
  }
  // Not found: nothing like it, a character cut in two, a longer text.
  for (const char* text : {"Ahrii", "九尾妖狐狸", "qq", "剑魔王"})
    EXPECT_EQ(find(text), -1) << text;
  // The second half of 暗 and the first of 裔 (暗裔剑魔) make 狄 in GBK,
  // which no champion's name holds.
  EXPECT_EQ(findChampion("\xB5\xD2"), -1);
}

class Search : public ::testing::Test {
 protected:
  Search() : program(form) {
    bindShellHandlers(program);
    bindBrowserHandlers(program, {});
    showChampionPage(program);
    form.selectItem(超级列表框_皮肤, 50);
    form.setFocus(编辑框_搜索英雄);
  }
  void type(const char* utf8Text) { form.setText(编辑框_搜索英雄, gbk(utf8Text)); }
  bool notFoundShown() const { return form.visible(标签_未找到); }

  form::MemoryForm form{mainWindow()};
  Program program;
};

// Typed key by key, each step selects and shows what it finds; the focus
// stays in the box all along.
TEST_F(Search, TypingSelectsAsItGoesAndKeepsTheFocusInTheBox) {
  struct Step {
    const char* text;
    int index;
  };
  for (const Step& s : {Step{"A", 0}, Step{"Ah", 3}, Step{"Ahr", 3}, Step{"Ahri", 3},
                        Step{"Ahr", 3}, Step{"", 0}, Step{"盖", 29}, Step{"盖伦", 29}}) {
    SCOPED_TRACE(s.text);
    type(s.text);
    EXPECT_EQ(form.selectedIndex(超级列表框_皮肤), s.index);
    EXPECT_EQ(form.c(超级列表框_皮肤).visibleItem, s.index);
    EXPECT_EQ(form.focus(), 编辑框_搜索英雄);
    EXPECT_FALSE(notFoundShown());
  }
}

TEST_F(Search, NoMatchSaysSoAndKeepsTheSelection) {
  type("Ahri");
  type("Ahrix");
  EXPECT_TRUE(notFoundShown());
  EXPECT_EQ(form.text(标签_未找到), gbk("未找到该英雄"));
  EXPECT_EQ(form.selectedIndex(超级列表框_皮肤), 3);
  form.pressEnter();  // opens nothing
  EXPECT_TRUE(form.visible(超级列表框_皮肤));
  EXPECT_FALSE(form.visible(图片框_选择皮肤));
  type("Ahri");
  EXPECT_FALSE(notFoundShown());
}

TEST_F(Search, EnterOpensTheChampionFound) {
  for (const char* text : {"Ahri", "阿狸"}) {
    SCOPED_TRACE(text);
    showChampionPage(program);
    form.setFocus(编辑框_搜索英雄);
    type(text);
    form.pressEnter();
    EXPECT_TRUE(form.visible(图片框_选择皮肤));
    EXPECT_EQ(program.state.currentChampion, "Ahri");
    // Opening clears the box, which selects the first item without
    // reopening anything or showing the no-match line.
    EXPECT_EQ(form.text(编辑框_搜索英雄), "");
    EXPECT_FALSE(notFoundShown());
  }
  // Enter in an empty box has found nobody.
  showChampionPage(program);
  form.setFocus(编辑框_搜索英雄);
  form.pressEnter();
  EXPECT_FALSE(form.visible(图片框_选择皮肤));
}

TEST_F(Search, ClearingTheBoxSelectsTheFirstItemAlsoWhileTheListIsHidden) {
  form.setVisible(超级列表框_皮肤, false);
  form.setText(编辑框_搜索英雄, "");  // already empty: still searched
  EXPECT_EQ(form.selectedIndex(超级列表框_皮肤), 0);
  EXPECT_EQ(form.c(超级列表框_皮肤).visibleItem, 0);
  EXPECT_FALSE(form.visible(超级列表框_皮肤));
}

}  // namespace
