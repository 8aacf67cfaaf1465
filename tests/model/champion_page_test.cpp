// The champion page's commands over a picture folder of the test's own,
// with no window: what each command leaves true, and what it reports.
#include <gtest/gtest.h>

#include <string>

#include "base/failures.h"
#include "base/files.h"
#include "model/model.h"
#include "program/champions.h"
#include "support/fake_ports.h"
#include "support/temp_dir.h"

using namespace pimsor;

namespace {

struct Page {
  Page() : model(world.ports()) {
    model.paths.skinFolder = tmp.text("Skin");
    model.watch([this](Change what) { changes.push_back(what); });
    failures::useFile(files::toNative(tmp.text("pimsor.log")));
  }
  ~Page() { failures::useFile({}); }
  // Portraits and splashes that hold their own names.
  void addChampion(const Text& id, int skins, const Text& folder = "client") {
    for (int n = 0; n < skins; ++n) {
      const Text base = folder + "\\Air\\assets\\images\\champions\\" + id;
      tmp.writeFile(base + "_" + std::to_string(n) + ".jpg", "portrait " + std::to_string(n));
      tmp.writeFile(base + "_Splash_" + std::to_string(n) + ".jpg", "splash " + std::to_string(n));
    }
  }
  int index(const char* id) const { return championIndex(id); }

  test::TempDir tmp;
  test::FakeWorld world;
  Model model;
  std::vector<Change> changes;
};

TEST(ChampionPage, OpeningAChampionShowsItsFirstPageWithSkinZeroSelected) {
  struct Case {
    int skins, pages, onLastPage;
  } cases[] = {{1, 1, 1}, {7, 1, 7}, {8, 2, 1}, {15, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skins);
    Page p;
    p.addChampion("Ahri", c.skins);
    p.model.chooseClientFolder(p.tmp.text("client"));
    p.changes.clear();
    p.model.openChampion(p.index("Ahri"));
    const ProgramState& s = p.model.state;
    EXPECT_EQ(s.currentChampion, "Ahri");
    EXPECT_EQ(s.splashCount, c.skins);  // counted to the last, past the page
    EXPECT_EQ(s.thumbnailsFilled(), std::min(c.skins, 7));
    EXPECT_EQ(s.thumbnails.front(), "portrait 0");
    EXPECT_EQ(s.selectedSkin, (SkinChoice{"Ahri", 0}));
    EXPECT_EQ(s.preview, "splash 0");
    EXPECT_TRUE(s.previewShown());
    // The search starts over, finding the first champion.
    EXPECT_EQ(s.searchText, "");
    EXPECT_EQ(s.searchFound, 0);
    EXPECT_EQ(p.changes, (std::vector<Change>{Change::championOpened, Change::thumbnails,
                                              Change::search, Change::selectedSkin}));
    for (int page = 1; page < c.pages; ++page) p.model.nextPage();
    EXPECT_EQ(s.thumbnailPage, c.pages);
    EXPECT_EQ(s.thumbnailsFilled(), c.onLastPage);
    EXPECT_EQ(s.selectedSkin.number, 7 * (c.pages - 1));
    p.model.nextPage();  // past the last page: nothing
    EXPECT_EQ(s.thumbnailPage, c.pages);
    p.model.previousPage();
    EXPECT_EQ(s.thumbnailPage, std::max(1, c.pages - 1));
  }
}

TEST(ChampionPage, AThumbnailSelectsItsSkinAndAnEmptySlotNothing) {
  Page p;
  p.addChampion("Garen", 10);
  p.tmp.writeFile("client\\Air\\assets\\images\\champions\\Garen_Splash_9.jpg", "");
  p.model.chooseClientFolder(p.tmp.text("client"));
  p.model.openChampion(p.index("Garen"));
  p.model.selectThumbnail(4);
  EXPECT_EQ(p.model.state.selectedSkin, (SkinChoice{"Garen", 3}));
  EXPECT_EQ(p.model.state.selectedThumbnail, 4);
  p.model.nextPage();
  p.model.selectThumbnail(4);  // skins 7 to 9 only
  EXPECT_EQ(p.model.state.selectedSkin, (SkinChoice{"Garen", 7}));
  p.model.selectThumbnail(3);
  // An empty splash: nothing to show, and nothing 使用皮肤 may install.
  EXPECT_EQ(p.model.state.selectedSkin, (SkinChoice{"Garen", 9}));
  EXPECT_FALSE(p.model.state.previewShown());
}

// Typing moves where pictures are looked for; the list stays with the
// client chosen.
TEST(ChampionPage, TypingAPictureFolderLeavesTheClientsList) {
  Page p;
  p.addChampion("Ahri", 2, "elsewhere");
  p.model.chooseClientFolder(p.tmp.text("client"));
  p.model.typePictureFolder(p.tmp.text("elsewhere"));
  p.model.openChampion(p.index("Ahri"));
  EXPECT_EQ(p.model.state.splashCount, 2);
  EXPECT_EQ(p.model.state.clientZipsPath, p.tmp.text("client\\Game\\ClientZips.txt"));
}

TEST(ChampionPage, EnterOpensWhatTheSearchFound) {
  Page p;
  p.addChampion("Ahri", 1);
  p.model.chooseClientFolder(p.tmp.text("client"));
  for (const char* text : {"", "  ", "Ahrix"}) {
    p.model.search(gbk(text));
    p.model.enterSearch();
    EXPECT_EQ(p.model.state.currentChampion, "") << text;
  }
  EXPECT_EQ(p.model.state.searchFound, -1);
  p.model.search(gbk("阿狸"));
  EXPECT_EQ(p.model.state.searchFound, p.index("Ahri"));
  p.model.enterSearch();
  EXPECT_EQ(p.model.state.currentChampion, "Ahri");
}

}  // namespace
