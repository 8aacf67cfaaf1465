// What binding the skin view's handlers sets up on the form.
#include <gtest/gtest.h>

#include "browser/browser.h"
#include "form/memory_form.h"
#include "program/champions.h"

using namespace pimsor;

namespace {

TEST(ChampionTable, BindingFillsTheListInTableOrderWithTheIconStrip) {
  form::MemoryForm form(design::mainWindow());
  Program program(form);
  bindBrowserHandlers(program, "strip bytes");
  const auto& list = form.c(design::超级列表框_皮肤);
  EXPECT_EQ(list.items, championCaptions());
  EXPECT_EQ(list.iconStrip, "strip bytes");
  EXPECT_EQ(list.selected, -1);
  using form::Event;
  EXPECT_TRUE(form.handles(design::超级列表框_皮肤, Event::ItemActivated));
  EXPECT_TRUE(form.handles(design::编辑框_搜索英雄, Event::TextChanged));
  EXPECT_TRUE(form.handles(design::图形按钮_上一页, Event::Click));
  EXPECT_TRUE(form.handles(design::图形按钮_下一页, Event::Click));
  for (int k = 1; k <= 7; ++k) EXPECT_TRUE(form.handles(design::thumbnail(k), Event::LeftUp)) << k;
  // The empty search box says what it searches.
  EXPECT_EQ(form.c(design::编辑框_搜索英雄).hint, gbk("搜索：名字、称号、拼音"));
}

}  // namespace
