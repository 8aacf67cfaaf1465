// The in-memory form refuses what the real window refuses (the same table
// runs on the Win32 form in form_win32_test.cpp), and moves the focus as
// the real window does.
#include <gtest/gtest.h>

#include "form/memory_form.h"
#include "form_refusals.h"

using namespace pimsor;
using namespace pimsor::design;
using form::Event;

namespace {

TEST(MemoryForm, RefusesWhatTheRealWindowRefuses) {
  for (const test::FormRefusal& row : test::formRefusals()) {
    SCOPED_TRACE(row.what);
    form::MemoryForm f(mainWindow());
    f.setListItems(超级列表框_皮肤, {"a", "b", "c", "d"}, {});
    f.showWindow();
    int handled = 0;
    f.on(row.target, row.event, [&handled] { ++handled; });
    row.arrange(f);
    bool refused = false;
    switch (row.attempt) {
      case test::Attempt::Mouse:
        f.raise(row.target, row.event);
        refused = handled == 0;
        break;
      case test::Attempt::Focus:
        f.setFocus(row.target);
        refused = f.focus() != row.target;
        break;
      case test::Attempt::PressEnter:
        f.setFocus(row.target);
        f.pressEnter();
        refused = handled == 0;
        break;
    }
    EXPECT_EQ(refused, row.refused);
  }
}

TEST(MemoryForm, TheFocusLeavesWhatIsHiddenOrDisabled) {
  form::MemoryForm f(mainWindow());
  f.setVisible(图片框_选择英雄, true);
  f.setFocus(编辑框_搜索英雄);
  f.setVisible(图片框_选择英雄, false);  // the page that holds it
  EXPECT_EQ(f.focus(), 图片框_背景);

  f.setFocus(编辑框_搜索英雄);
  f.setVisible(编辑框_搜索英雄, false);
  EXPECT_EQ(f.focus(), 图片框_选择英雄);

  f.setFocus(超级按钮_浏览);
  f.setEnabled(超级按钮_浏览, false);
  EXPECT_EQ(f.focus(), -1);
}

TEST(MemoryForm, ARestoreGivesTheFocusBackWhereItIsOwed) {
  struct Case {
    const char* what;
    Ctl before;          // focus when minimised, -1 for none
    Ctl whileMinimised;  // asked for while minimised, -1 for none
    void (*meanwhile)(form::MemoryForm&);
    int after;
  };
  auto nothing = [](form::MemoryForm&) {};
  const Case cases[] = {
      {"the focus it had", 编辑框_搜索英雄, Ctl(-1), nothing, 编辑框_搜索英雄},
      {"the focus asked for while minimised", 编辑框_搜索英雄, 图形按钮_最小化, nothing,
       图形按钮_最小化},
      {"none for a control hidden meanwhile", 编辑框_搜索英雄, Ctl(-1),
       [](form::MemoryForm& f) { f.setVisible(图片框_选择英雄, false); }, -1},
      {"none for a control disabled meanwhile", 图形按钮_最小化, Ctl(-1),
       [](form::MemoryForm& f) { f.setEnabled(图形按钮_最小化, false); }, -1},
      {"none when none had it", Ctl(-1), Ctl(-1), nothing, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form::MemoryForm f(mainWindow());
    f.setVisible(图片框_选择英雄, true);
    if (c.before >= 0) f.setFocus(c.before);
    f.minimise();
    EXPECT_EQ(f.focus(), -1);
    if (c.whileMinimised >= 0) f.setFocus(c.whileMinimised);
    c.meanwhile(f);
    EXPECT_EQ(f.focus(), -1);
    f.restore();
    EXPECT_EQ(f.focus(), c.after);
  }
}

}  // namespace

namespace {

// A hint belongs to an edit box; a label has nothing to show it in.
TEST(MemoryForm, OnlyAnEditBoxTakesAHint) {
  form::MemoryForm f(mainWindow());
  f.setHint(编辑框_搜索英雄, "hint");
  f.setHint(标签_未找到, "hint");
  EXPECT_EQ(f.c(编辑框_搜索英雄).hint, "hint");
  EXPECT_EQ(f.c(标签_未找到).hint, "");
  EXPECT_EQ(f.text(编辑框_搜索英雄), "");  // a hint is not the text
}

}  // namespace
