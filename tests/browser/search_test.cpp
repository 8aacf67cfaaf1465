#include <gtest/gtest.h>

#include "browser/browser.h"
#include "form/memory_form.h"

using namespace pimsor;
using namespace pimsor::design;

namespace {

class Search : public ::testing::Test {
 protected:
  Search() : program(form) {
    bindBrowserHandlers(program, {});
    program.state.page = Page::championList;
    form.selectItem(超级列表框_皮肤, 50);
    form.setFocus(编辑框_搜索英雄);
  }
  void type(const char* utf8Text) { form.setText(编辑框_搜索英雄, gbk(utf8Text)); }

  form::MemoryForm form{mainWindow()};
  Program program;
};

TEST_F(Search, SelectsFocusesAndShowsTheFirstCaptionWithThePrefix) {
  struct Case {
    const char* text;
    int index;
  };
  for (const Case& c : {Case{"九", 3}, Case{"德玛西亚", 29}, Case{"虚空", 15}, Case{"德玛西亚之翼", 123},
                        Case{"邪恶小法师", 104}, Case{"邪恶小法师 ", 104}, Case{"", 0}}) {
    SCOPED_TRACE(c.text);
    form.selectItem(超级列表框_皮肤, 50);
    form.setFocus(编辑框_搜索英雄);
    type(c.text);
    EXPECT_EQ(form.selectedIndex(超级列表框_皮肤), c.index);
    EXPECT_EQ(form.c(超级列表框_皮肤).visibleItem, c.index);
    EXPECT_EQ(form.focus(), 超级列表框_皮肤);
    EXPECT_EQ(form.text(编辑框_搜索英雄), gbk(c.text));
  }
}

TEST_F(Search, TextWithoutAMatchChangesNothing) {
  for (const char* text : {"Ahri", "ahri", "a", " ", "邪恶小法师  ", "九尾妖狐狸", "剑魔"}) {
    SCOPED_TRACE(text);
    type(text);
    EXPECT_EQ(form.selectedIndex(超级列表框_皮肤), 50);
    EXPECT_EQ(form.c(超级列表框_皮肤).visibleItem, -1);
    EXPECT_EQ(form.focus(), 编辑框_搜索英雄);
  }
}

TEST_F(Search, ClearingTheBoxSelectsTheFirstItemAlsoWhileTheListIsHidden) {
  form.setVisible(超级列表框_皮肤, false);
  form.setText(编辑框_搜索英雄, "");  // already empty: still searched
  EXPECT_EQ(form.selectedIndex(超级列表框_皮肤), 0);
  EXPECT_EQ(form.c(超级列表框_皮肤).visibleItem, 0);
  EXPECT_FALSE(form.visible(超级列表框_皮肤));
}

}  // namespace
