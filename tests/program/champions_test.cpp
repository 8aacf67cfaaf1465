// The built-in champion table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "program/champions.h"

using namespace pimsor;

namespace {

TEST(ChampionTable, HoldsTheEntriesAsWritten) {
  auto table = championTable();
  ASSERT_EQ(table.size(), 127u);
  struct Row {
    int index;
    const char* caption;
    const char* identifier;
  };
  for (const Row& r :
       {Row{0, "暗裔剑魔", "Aatrox"}, Row{3, "九尾妖狐", "Ahri"}, Row{29, "德玛西亚之力", "Garen"},
        Row{83, "龙血武姬", "Shyvana"}, Row{84, "炼金术士", "Singed"}, Row{85, "亡灵勇士", "Sion"},
        Row{104, "邪恶小法师 ", "Veigar"}, Row{106, "皮城执法官", "VI"},
        Row{126, "海兽祭司", "Illaoi"}}) {
    SCOPED_TRACE(r.index);
    EXPECT_STREQ(table[static_cast<size_t>(r.index)].caption, r.caption);
    EXPECT_STREQ(table[static_cast<size_t>(r.index)].identifier, r.identifier);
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
  EXPECT_EQ(identifiers.size(), 127u);
  EXPECT_EQ(uniqueCaptions.size(), 127u);
  // Two bytes per character; the space of entry 104 is part of the caption.
  EXPECT_EQ(captions[104], gbk("邪恶小法师") + " ");
  EXPECT_EQ(captions[104].size(), 11u);
  EXPECT_EQ(captions[0], "\xB0\xB5\xD2\xE1\xBD\xA3\xC4\xA7");  // 暗裔剑魔 in GBK
}

TEST(ChampionTable, NamesAreTheCaptionsWithoutTheirTrailingBlank) {
  EXPECT_EQ(championName("Ahri"), gbk("九尾妖狐"));
  EXPECT_EQ(championName("Veigar"), gbk("邪恶小法师"));
  EXPECT_EQ(championName("Nobody"), "");
}

}  // namespace
