#include <gtest/gtest.h>

#include "app/shell.h"
#include "browser/browser.h"
#include "form/memory_form.h"

using namespace pimsor;
using namespace pimsor::design;

namespace {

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
