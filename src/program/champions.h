#pragma once
// The built-in champion table: the list's captions in list order, each with
// the identifier the game client uses in its picture file names, and the
// pinyin players type for the caption and the spoken name.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "program/skin_choice.h"

namespace pimsor {

struct Champion {
  const char* caption;     // UTF-8 source text; gbk() gives the program text
  const char* spokenName;  // the name players say (阿狸 for 九尾妖狐), UTF-8
  const char* identifier;  // used exactly as written ("VI" included)
  // Lower-case ASCII, no tones, ü as v ("jiuweiyaohu", "jwyh"; "ali", "al").
  // Written by tools/champion_pinyin from the two columns before them.
  const char* captionPinyin;
  const char* captionInitials;
  const char* spokenPinyin;
  const char* spokenInitials;
};

constexpr int kChampionCount = 127;

// Entry i is item i of the champion list; the list is never sorted.
std::span<const Champion, kChampionCount> championTable();

// The captions as program texts, in table order.
std::vector<Text> championCaptions();

// The champion a search text finds, -1 when none: the text anywhere in a
// caption, a spoken name, an identifier or the pinyin of a caption or a
// spoken name (in full or its initials), ASCII letters in any case and
// never across a character. A whole field beats a field's start, which
// beats its middle; among equals the table's order decides. Blanks around
// the text are ignored; no text finds the first champion.
int findChampion(const Text& search);

// Table number of an identifier (exact match), -1 when unknown.
int championIndex(std::string_view identifier);

// The champion's name as a program text, as the list shows it but without
// the blank one caption ends in; empty for an unknown identifier.
Text championName(std::string_view identifier);

}  // namespace pimsor
