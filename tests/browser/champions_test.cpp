/*
 * Tests of the champion table and the helpers built on it, run without any window. The table's
 * order is fixed: tests pin captions and identifiers at known indices, and championIndex must map
 * each identifier back to its index. Captions go through GBK and back unchanged, and both captions
 * and identifiers are unique. parseSkinId splits package ids into a champion and skin number, and
 * championName trims the trailing blank. Binding the browser handlers fills the list in table
 * order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "browser/browser.h"
#include "program/champions.h"
#include "form/memory_form.h"

using namespace pimsor;

namespace {

// The rows sample both ends of the table and neighbours such as 83 to 85, so a shifted or swapped
// entry fails at least one index.
TEST(ChampionTable, HoldsTheEntriesAsWritten) {
  auto table = championTable();
  ASSERT_EQ(table.size(), 127u);
  struct Row {
    int index;
    const char* caption;
    const char* identifier;
  };
  for (const Row& r : {Row{0, "暗裔剑魔", "Aatrox"}, Row{3, "九尾妖狐", "Ahri"}, Row{29, "德玛西亚之力", "Garen"},
                       Row{83, "龙血武姬", "Shyvana"}, Row{84, "炼金术士", "Singed"}, Row{85, "亡灵勇士", "Sion"},
                       Row{104, "邪恶小法师 ", "Veigar"}, Row{106, "皮城执法官", "VI"},
                       Row{126, "海兽祭司", "Illaoi"}}) {
    SCOPED_TRACE(r.index);
    EXPECT_STREQ(table[static_cast<size_t>(r.index)].caption, r.caption);
    EXPECT_STREQ(table[static_cast<size_t>(r.index)].identifier, r.identifier);
    // championIndex is the inverse of the table lookup for every sampled row.
    EXPECT_EQ(championIndex(r.identifier), r.index);
  }
  EXPECT_EQ(championIndex("Vi"), -1);  // identifiers match exactly
  EXPECT_EQ(championIndex(""), -1);
}

TEST(ChampionTable, CaptionsAreGbkProgramTextsAndNamesAreUnique) {
  std::vector<Text> captions = championCaptions();
  ASSERT_EQ(captions.size(), 127u);
  std::set<std::string> identifiers, uniqueCaptions;
  for (size_t i = 0; i < captions.size(); ++i) {
    SCOPED_TRACE(i);
    // Every character has a GBK form: the text comes back unchanged.
    EXPECT_EQ(utf8(captions[i]), championTable()[i].caption);
    identifiers.insert(championTable()[i].identifier);
    uniqueCaptions.insert(captions[i]);
  }
  // Each set takes 127 insertions, so a size of 127 means no two identifiers and no two captions
  // coincide.
  EXPECT_EQ(identifiers.size(), 127u);
  EXPECT_EQ(uniqueCaptions.size(), 127u);
  // Two bytes per character; the space of entry 104 is part of the caption.
  EXPECT_EQ(captions[104], gbk("邪恶小法师") + " ");
  // Five characters at two bytes each plus the one-byte space give 11.
  EXPECT_EQ(captions[104].size(), 11u);
  EXPECT_EQ(captions[0], "\xB0\xB5\xD2\xE1\xBD\xA3\xC4\xA7");  // 暗裔剑魔 in GBK
}

TEST(ChampionTable, APackageIdNamesAChampionAndASkinFromOne) {
  struct Case {
    const char* id;
    std::optional<SkinChoice> skin;
  };
  // Letter case is ignored only when matching the champion; the result carries the table's
  // spelling, as MONKEYKING1 becoming MonkeyKing shows. A leading zero, missing or extra
  // characters, or an unknown champion all give no skin.
  const Case cases[] = {
      {"Ahri3", SkinChoice{"Ahri", 3}},
      {"Aatrox14", SkinChoice{"Aatrox", 14}},
      {"VI2", SkinChoice{"VI", 2}},
      {"ahri3", SkinChoice{"Ahri", 3}},  // file names ignore letter case
      {"MONKEYKING1", SkinChoice{"MonkeyKing", 1}},
      {"Ahri0", std::nullopt},  // the default look has no package
      {"Ahri03", std::nullopt},
      {"Ahri", std::nullopt},
      {"3", std::nullopt},
      {"", std::nullopt},
      {"Ahr3", std::nullopt},
      {"Ahri3x", std::nullopt},
      {"Ahri 3", std::nullopt},
      {"Ahri99999999999", std::nullopt},  // beyond any number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseSkinId(c.id), c.skin) << c.id;
  }
}

TEST(ChampionTable, NamesAreTheCaptionsWithoutTheirTrailingBlank) {
  EXPECT_EQ(championName("Ahri"), gbk("九尾妖狐"));
  EXPECT_EQ(championName("Veigar"), gbk("邪恶小法师"));
  EXPECT_EQ(championName("Nobody"), "");
}

TEST(ChampionTable, BindingFillsTheListInTableOrderWithTheIconStrip) {
  form::MemoryForm form(design::mainWindow());
  Program program(form);
  bindBrowserHandlers(program, "strip bytes");
  const auto& list = form.c(design::超级列表框_皮肤);
  EXPECT_EQ(list.items, championCaptions());
  EXPECT_EQ(list.iconStrip, "strip bytes");
  // -1 means binding leaves the list with nothing selected.
  EXPECT_EQ(list.selected, -1);
  using form::Event;
  EXPECT_TRUE(form.handles(design::超级列表框_皮肤, Event::ItemActivated));
  EXPECT_TRUE(form.handles(design::编辑框_搜索英雄, Event::TextChanged));
  EXPECT_TRUE(form.handles(design::图形按钮_上一页, Event::Click));
  EXPECT_TRUE(form.handles(design::图形按钮_下一页, Event::Click));
  for (int k = 1; k <= 7; ++k) EXPECT_TRUE(form.handles(design::thumbnail(k), Event::LeftUp)) << k;
}

}  // namespace
