// The built-in champion table, and finding a champion in it by a search text.
#include <gtest/gtest.h>

#include <algorithm>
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

// Players type the pinyin of a title or a name, in full or its initials,
// or the start of either. The ranking is the one of every field: a whole
// field before a field's start before its middle, ties by table order.
TEST(FindChampion, PinyinInFullOrByInitialsAndTheirStarts) {
  struct Case {
    const char* text;
    int index;
  };
  for (const Case& c : {
           Case{"ali", 3},          // 阿狸 whole, before the start of alisita and of Alistar (5)
           Case{"ALI", 3},          // any case
           Case{"jiuwei", 3},       // the start of 九尾妖狐's jiuweiyaohu
           Case{"jiuweiyaohu", 3},  // whole
           Case{"jwyh", 3},         // its initials
           Case{"jw", 3},           // their start, before 嘉文四世's jwss (37)
           Case{"dmxy", 29},        // the start of three titles' initials: the first
           Case{"dmxyzl", 29},   // 德玛西亚之力 whole, not 德玛西亚之翼's dmxyzy (123)
           Case{"dmxyzy", 123},  // 德玛西亚之翼
           Case{"dmxyh", 37},    // 德玛西亚皇子
           Case{"gailun", 29},   // the spoken name's pinyin
           Case{"gl", 29},       // its initials, whole
           Case{"jie", 116},     // 劫 whole, before the start of 杰斯's jiesi (39)
           Case{"yi", 59},       // 易 whole, before the start of 伊莉丝's yilisi (21)
           Case{"ka", 13},       // 凯特琳's start, before the middle of akali (4)
           Case{"mszy", 14},     // 魔蛇之拥 and 迷失之牙 share it: table order
           Case{"heianzhinv", 7},  // ü as v
           Case{"xukonglue", 47},  // lüe as players type it
           Case{"hsdyz", 95},      // 典狱长: zhang, the warden
       }) {
    EXPECT_EQ(find(c.text), c.index) << c.text;
  }
  for (const char* text : {"jwyhh", "alii", "dmxyzz"}) EXPECT_EQ(find(text), -1) << text;
}

// The pinyin columns belong to the titles and names beside them: one
// initial per character, the full pinyin starting with the first one, all
// lower-case letters. A title changed without running the tool again fails
// here.
TEST(FindChampion, PinyinColumnsFollowTheirTitlesAndNames) {
  auto lowerLetters = [](std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
  };
  for (const Champion& c : championTable()) {
    SCOPED_TRACE(c.caption);
    const std::pair<const char*, std::pair<const char*, const char*>> columns[] = {
        {c.caption, {c.captionPinyin, c.captionInitials}},
        {c.spokenName, {c.spokenPinyin, c.spokenInitials}}};
    for (const auto& [text, pinyin] : columns) {
      const auto& [full, initials] = pinyin;
      EXPECT_TRUE(lowerLetters(full)) << full;
      EXPECT_TRUE(lowerLetters(initials)) << initials;
      EXPECT_EQ(std::string_view(initials).size() * 2, trim(gbk(text)).size()) << initials;
      EXPECT_EQ(full[0], initials[0]);
      EXPECT_GE(std::string_view(full).size(), std::string_view(initials).size());
    }
  }
}

}  // namespace
