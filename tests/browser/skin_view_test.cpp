#include <gtest/gtest.h>

#include <string>

#include "app/shell.h"
#include "base/files.h"
#include "browser/browser.h"
#include "form/memory_form.h"
#include "program/champions.h"
#include "support/temp_dir.h"

using namespace pimsor;
using namespace pimsor::design;
using form::Event;

namespace {

// A client folder whose pictures hold their own names as bytes, so every
// picture box tells which file it shows.
class SkinView : public ::testing::Test {
 protected:
  SkinView() : program(form) {
    bindShellHandlers(program);
    bindBrowserHandlers(program, "icons");
    form.setText(编辑框_路径选择, tmp.text("client"));
    showChampionPage(program);
  }

  static Text portrait(const Text& id, int n) { return "portrait " + id + " " + std::to_string(n); }
  static Text splash(const Text& id, int n) { return "splash " + id + " " + std::to_string(n); }
  Text imageDir() const { return tmp.text("client\\Air\\assets\\images\\champions"); }

  void addPortrait(const Text& id, int n) {
    tmp.writeFile(rel(id + "_" + std::to_string(n)), portrait(id, n));
  }
  void addSplash(const Text& id, int n) {
    tmp.writeFile(rel(id + "_Splash_" + std::to_string(n)), splash(id, n));
  }
  void addChampion(const Text& id, int skins) {
    for (int n = 0; n < skins; ++n) {
      addPortrait(id, n);
      addSplash(id, n);
    }
  }

  // A double-click or Enter on list item `index`; either leaves the focus
  // in the list.
  void activate(int index) {
    form.setFocus(超级列表框_皮肤);
    form.selectItem(超级列表框_皮肤, index);
    form.pressEnter();
  }
  void release(int k) { form.raise(thumbnail(k), Event::LeftUp); }

  Text detail(const char* caption, int skins) const {
    return gbk("英雄名称：") + gbk(caption) + gbk("\r\n英雄拥有皮肤：") + std::to_string(skins);
  }
  // Thumbnail k shows portrait first + k - 1 for k up to `shown`, then nothing.
  void expectThumbnails(const Text& id, int first, int shown) {
    for (int k = 1; k <= 7; ++k)
      EXPECT_EQ(form.picture(thumbnail(k)), k <= shown ? portrait(id, first + k - 1) : Text())
          << "thumbnail " << k;
  }
  int marker() const { return form.left(标签_当前选择); }

  test::TempDir tmp;
  form::MemoryForm form{mainWindow()};
  Program program;
  ProgramState& state = program.state;

 private:
  static Text rel(const Text& name) {
    return "client\\Air\\assets\\images\\champions\\" + name + ".jpg";
  }
};

TEST_F(SkinView, ActivationOpensTheSkinViewWithThePortraitsFound) {
  struct Case {
    int index;
    const char* id;
    int skins;
  };
  // Annie has none, Ahri seven (no page buttons), Garen eight, Aatrox fifteen.
  for (const Case& c :
       {Case{7, "Annie", 0}, Case{3, "Ahri", 7}, Case{29, "Garen", 8}, Case{0, "Aatrox", 15}}) {
    SCOPED_TRACE(c.id);
    addChampion(c.id, c.skins);
    showChampionPage(program);
    activate(c.index);

    EXPECT_TRUE(form.visible(图片框_选择皮肤));
    EXPECT_FALSE(form.visible(超级列表框_皮肤));
    EXPECT_TRUE(form.visible(超级按钮_返回));
    EXPECT_FALSE(form.visible(编辑框_搜索英雄));
    EXPECT_EQ(form.text(标签_无用1), " Select Skin");

    EXPECT_EQ(state.championImageDir, imageDir());
    EXPECT_EQ(state.currentChampion, c.id);
    EXPECT_EQ(state.thumbnailPage, 1);
    EXPECT_EQ(state.splashCount, c.skins);
    expectThumbnails(c.id, 0, std::min(c.skins, 7));
    EXPECT_EQ(form.picture(图片框_浏览大皮肤), c.skins ? splash(c.id, 0) : Text());
    EXPECT_EQ(form.text(透明标签_英雄详情),
              detail(championTable()[static_cast<size_t>(c.index)].caption, c.skins));
    EXPECT_EQ(form.visible(图形按钮_上一页), c.skins > 7);
    EXPECT_EQ(form.visible(图形按钮_下一页), c.skins > 7);

    // Clearing the search box selected the first item and scrolled to it,
    // but left the focus off the hidden list.
    EXPECT_EQ(form.text(编辑框_搜索英雄), "");
    EXPECT_EQ(form.selectedIndex(超级列表框_皮肤), 0);
    EXPECT_EQ(form.c(超级列表框_皮肤).visibleItem, 0);
    EXPECT_NE(form.focus(), 超级列表框_皮肤);
    // Opening a champion selects its skin 0, as the preview and the marker show.
    EXPECT_EQ(state.selectedSkin.id(), Text(c.id) + "0");
    EXPECT_EQ(marker(), form.left(thumbnail(1)));
  }
}

TEST_F(SkinView, ActivationTakesTheIdentifierOfTheSelectedItem) {
  for (auto [index, id] :
       {std::pair{0, "Aatrox"}, {83, "Shyvana"}, {84, "Singed"}, {85, "Sion"}, {106, "VI"}}) {
    activate(index);
    EXPECT_EQ(state.currentChampion, id);
  }
}

TEST_F(SkinView, EnterInTheSkinViewKeepsTheOpenedChampion) {
  addChampion("Ahri", 3);
  // Opened by Enter after a search, and by a double-click.
  form.setFocus(编辑框_搜索英雄);
  form.setText(编辑框_搜索英雄, gbk("九尾"));
  ASSERT_EQ(form.focus(), 编辑框_搜索英雄);
  form.pressEnter();
  ASSERT_EQ(state.currentChampion, "Ahri");
  form.pressEnter();
  form.pressEnter();
  EXPECT_EQ(state.currentChampion, "Ahri");
  EXPECT_TRUE(form.visible(图片框_选择皮肤));
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Ahri", 0));

  showChampionPage(program);
  activate(3);
  release(2);
  form.pressEnter();
  EXPECT_EQ(state.currentChampion, "Ahri");
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Ahri", 1));

  // Back on the list, Enter opens what the list has selected.
  showChampionPage(program);
  form.setFocus(超级列表框_皮肤);
  form.pressEnter();
  EXPECT_EQ(state.currentChampion, "Aatrox");
}

TEST_F(SkinView, EnterOnTheListWithNothingSelectedLeavesTheList) {
  form.setFocus(超级列表框_皮肤);
  form.pressEnter();
  EXPECT_TRUE(form.visible(超级列表框_皮肤));
  EXPECT_FALSE(form.visible(图片框_选择皮肤));
  EXPECT_EQ(state.currentChampion, "");
}

TEST_F(SkinView, EveryActivationReadsThePathBoxAgain) {
  addChampion("Ahri", 2);
  activate(3);
  EXPECT_EQ(state.splashCount, 2);
  form.setText(编辑框_路径选择, tmp.text("elsewhere"));
  activate(3);
  EXPECT_EQ(state.championImageDir, tmp.text("elsewhere\\Air\\assets\\images\\champions"));
  EXPECT_EQ(state.splashCount, 0);
  expectThumbnails("Ahri", 0, 0);
}

TEST_F(SkinView, AThumbnailSelectsItsSkinOnEitherPage) {
  addChampion("Garen", 8);
  activate(29);
  release(4);
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Garen", 3));
  EXPECT_EQ(state.selectedSkin.champion, "Garen");
  EXPECT_EQ(state.selectedSkin.number, 3);
  EXPECT_EQ(marker(), form.left(thumbnail(4)));

  form.raise(图形按钮_下一页, Event::Click);
  EXPECT_EQ(marker(), form.left(thumbnail(1)));
  release(1);
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Garen", 7));
  EXPECT_EQ(state.selectedSkin.id(), "Garen7");

  // A missing splash leaves the preview empty; the skin is selected all the same.
  files::removeFile(imageDir() + "\\Garen_Splash_7.jpg");
  release(1);
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), "");
  EXPECT_EQ(state.selectedSkin.id(), "Garen7");
}

// Pages go on as long as there are skins, seven to a page; each change
// selects the page's first skin.
TEST_F(SkinView, PagesReachEverySkinAndSayWhichPageShows) {
  addChampion("Aatrox", 15);
  activate(0);
  release(3);
  Text label = form.text(透明标签_英雄详情);
  EXPECT_EQ(label, detail("暗裔剑魔", 15));
  EXPECT_TRUE(form.visible(透明标签_页码));
  EXPECT_EQ(form.text(透明标签_页码), gbk("第 1/3 页"));

  struct Step {
    Ctl button;
    int page, first, shown;
  };
  for (const Step& s : {Step{图形按钮_下一页, 2, 7, 7}, Step{图形按钮_下一页, 3, 14, 1},
                        Step{图形按钮_下一页, 3, 14, 1},  // the last page: nothing
                        Step{图形按钮_上一页, 2, 7, 7}, Step{图形按钮_下一页, 3, 14, 1}}) {
    SCOPED_TRACE(s.page);
    form.raise(s.button, Event::Click);
    EXPECT_EQ(state.thumbnailPage, s.page);
    EXPECT_EQ(state.splashCount, 15);
    expectThumbnails("Aatrox", s.first, s.shown);
    EXPECT_EQ(marker(), form.left(thumbnail(1)));
    EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Aatrox", s.first));
    EXPECT_EQ(state.selectedSkin.id(), "Aatrox" + std::to_string(s.first));
    EXPECT_EQ(form.text(透明标签_英雄详情), label);
    EXPECT_TRUE(form.visible(图形按钮_上一页));
    EXPECT_TRUE(form.visible(图形按钮_下一页));
    EXPECT_EQ(form.text(透明标签_页码), gbk("第 ") + std::to_string(s.page) + gbk("/3 页"));
  }
  // The 15th skin, alone on page 3, is selected by its thumbnail.
  release(2);
  EXPECT_EQ(state.selectedSkin.id(), "Aatrox14");
  release(1);
  EXPECT_EQ(state.selectedSkin.id(), "Aatrox14");
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Aatrox", 14));
}

TEST_F(SkinView, PagesAndTheirIndicatorShowOnlyForMoreThanSevenSkins) {
  struct Case {
    int index;
    const char* id;
    int skins;
    const char* indicator;  // none: no page buttons either
  };
  for (const Case& c : {Case{3, "Ahri", 7, nullptr}, Case{29, "Garen", 8, "第 1/2 页"},
                        Case{7, "Annie", 14, "第 1/2 页"}, Case{8, "Ashe", 0, nullptr}}) {
    SCOPED_TRACE(c.id);
    addChampion(c.id, c.skins);
    showChampionPage(program);
    activate(c.index);
    EXPECT_EQ(form.visible(透明标签_页码), c.indicator != nullptr);
    EXPECT_EQ(form.visible(图形按钮_下一页), c.indicator != nullptr);
    EXPECT_EQ(form.visible(图形按钮_上一页), c.indicator != nullptr);
    if (c.indicator) {
      EXPECT_EQ(form.text(透明标签_页码), gbk(c.indicator));
      form.raise(图形按钮_下一页, Event::Click);
      EXPECT_EQ(form.text(透明标签_页码), gbk("第 2/2 页"));
    }
  }
}

TEST(SkinPages, CountsAndIndicator) {
  struct Case {
    int skins, pages;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{7, 1}, Case{8, 2}, Case{14, 2}, Case{15, 3},
                        Case{70, 10}, Case{71, 11}})
    EXPECT_EQ(pageCount(c.skins), c.pages) << c.skins;
  EXPECT_EQ(firstSkinOfPage(3), 14);
  EXPECT_EQ(pageIndicator(2, 3), gbk("第 2/3 页"));
  EXPECT_EQ(pageIndicator(10, 11), gbk("第 10/11 页"));
}

// Before any click, a thumbnail whose skin the catalogue lacks says so at
// its foot; skin 0 never does, and nothing is marked before the catalogue
// has arrived.
TEST_F(SkinView, ThumbnailsOfSkinsWithoutACatalogueEntryAreMarked) {
  addChampion("Ahri", 15);
  auto marked = [this] {
    std::vector<int> ks;
    for (int k = 1; k <= 7; ++k)
      if (form.visible(unlistedMark(k))) ks.push_back(k);
    return ks;
  };
  activate(3);
  EXPECT_EQ(marked(), std::vector<int>{});  // no catalogue yet

  // It arrives: the open page is marked at once (the start-up step does it).
  Text catalogue;
  for (const char* id : {"Ahri1", "Ahri3", "Ahri7", "Ahri10", "Ahri14"})
    catalogue += std::string(id) + "http://share/x" + gbk("访问密码") + "ab12" + id + "\r\n";
  state.skinCatalogue = SkinCatalogue::parse(catalogue);
  placeUnlistedMarks(program);
  EXPECT_EQ(marked(), (std::vector<int>{3, 5, 6, 7}));  // skins 2, 4, 5, 6
  expectThumbnails("Ahri", 0, 7);                       // the pictures stay as they are
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(form.text(unlistedMark(k)), gbk("未收录"));

  form.raise(图形按钮_下一页, Event::Click);
  EXPECT_EQ(marked(), (std::vector<int>{2, 3, 5, 6, 7}));  // skins 8, 9, 11, 12, 13
  form.raise(图形按钮_下一页, Event::Click);
  EXPECT_EQ(marked(), std::vector<int>{});  // skin 14 is listed; the rest are empty slots
  // Another champion: only its own ids count.
  addChampion("Garen", 3);
  showChampionPage(program);
  activate(29);
  EXPECT_EQ(marked(), (std::vector<int>{2, 3}));
}

TEST_F(SkinView, PreviousPageOnPageOneDoesNothing) {
  addChampion("Garen", 8);
  activate(29);
  release(5);
  form.raise(图形按钮_上一页, Event::Click);
  EXPECT_EQ(state.thumbnailPage, 1);
  EXPECT_EQ(state.splashCount, 8);
  EXPECT_EQ(marker(), form.left(thumbnail(5)));
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Garen", 4));
  expectThumbnails("Garen", 0, 7);
}

TEST_F(SkinView, BackFromPageTwoShowsPageOneProbedAgain) {
  addChampion("Ahri", 9);
  activate(3);
  form.raise(图形按钮_下一页, Event::Click);
  expectThumbnails("Ahri", 7, 2);
  release(2);
  EXPECT_EQ(state.selectedSkin.id(), "Ahri8");
  addChampion("Ahri", 10);  // one more skin turns up in the meantime

  form.raise(图形按钮_上一页, Event::Click);
  EXPECT_EQ(state.thumbnailPage, 1);
  EXPECT_EQ(state.splashCount, 10);
  expectThumbnails("Ahri", 0, 7);
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Ahri", 0));
  EXPECT_EQ(marker(), form.left(thumbnail(1)));
  // The label follows the new probe and still names Ahri.
  EXPECT_EQ(form.text(透明标签_英雄详情), detail("九尾妖狐", 10));
  EXPECT_EQ(state.selectedSkin.id(), "Ahri0");  // what the preview and the marker show
}

TEST_F(SkinView, AClickOnAnEmptyThumbnailDoesNothingAndLocksNothing) {
  addChampion("Teemo", 1);
  addChampion("Ahri", 9);
  activate(94);
  release(1);
  ASSERT_EQ(state.selectedSkin.id(), "Teemo0");
  for (int k = 2; k <= 7; ++k) release(k);
  EXPECT_EQ(state.selectedSkin.id(), "Teemo0");
  EXPECT_EQ(marker(), form.left(thumbnail(1)));
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Teemo", 0));
  for (int k = 1; k <= 7; ++k) EXPECT_TRUE(form.enabled(thumbnail(k))) << k;

  // The slots take clicks again as soon as they show a picture.
  showChampionPage(program);
  activate(3);
  release(2);
  EXPECT_EQ(state.selectedSkin.id(), "Ahri1");
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Ahri", 1));

  // Page 2 has two pictures; its empty slots lock nothing on page 1.
  form.raise(图形按钮_下一页, Event::Click);
  release(3);
  release(7);
  EXPECT_EQ(state.selectedSkin.id(), "Ahri7");
  release(2);
  EXPECT_EQ(state.selectedSkin.id(), "Ahri8");
  form.raise(图形按钮_上一页, Event::Click);
  release(7);
  EXPECT_EQ(state.selectedSkin.id(), "Ahri6");
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Ahri", 6));
}

// Another champion's skin 0 replaces the previous champion's choice.
TEST_F(SkinView, AChangeOfChampionSelectsItsSkinZero) {
  addChampion("Ahri", 7);
  addChampion("Garen", 8);
  activate(3);
  release(4);
  showChampionPage(program);
  activate(29);
  EXPECT_EQ(state.currentChampion, "Garen");
  EXPECT_EQ(state.selectedSkin.id(), "Garen0");
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), splash("Garen", 0));
  EXPECT_EQ(marker(), form.left(thumbnail(1)));
}

TEST_F(SkinView, OnlyTheFirstMissingPortraitEndsTheProbe) {
  // Portraits 0, 1 and 3: skin 3 is never reached; splash files are not probed.
  addPortrait("Ahri", 0);
  addPortrait("Ahri", 1);
  addPortrait("Ahri", 3);
  addSplash("Ahri", 5);
  activate(3);
  EXPECT_EQ(state.splashCount, 2);
  expectThumbnails("Ahri", 0, 2);
  EXPECT_EQ(form.picture(图片框_浏览大皮肤), "");
  EXPECT_FALSE(form.visible(图形按钮_下一页));
}

}  // namespace
