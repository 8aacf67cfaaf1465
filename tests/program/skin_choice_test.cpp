// Skin ids, their packages and the skins in use: one per champion, kept in
// the order they were first used, and the ini.ini form of them.
#include <gtest/gtest.h>

#include <optional>

#include "program/skin_choice.h"

using namespace pimsor;

namespace {

// Two Ahri skins test replacement within one champion, and two other champions test the order of
// the list.
const SkinChoice ahri3{"Ahri", 3}, ahri5{"Ahri", 5}, garen2{"Garen", 2}, annie1{"Annie", 1};

TEST(SkinIds, APackageIdNamesAChampionAndASkinFromOne) {
  struct Case {
    const char* id;
    std::optional<SkinChoice> skin;
  };
  // The champion comes back in one fixed spelling whatever the id's case, so MONKEYKING1 gives
  // MonkeyKing. A name it does not know (Ahr3), a zero-led number, trailing text or an overflowing
  // number give nothing.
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

TEST(SkinIds, APackageIsTheIdAsAZipInTheSkinFolder) {
  // packagePath joins the folder and packageName with a backslash.
  EXPECT_EQ(packageName(ahri3), "Ahri3.zip");
  EXPECT_EQ(packagePath("C:\\Skin", ahri3), "C:\\Skin\\Ahri3.zip");
  struct Case {
    const char* file;
    std::optional<SkinChoice> skin;
  } cases[] = {
      {"Ahri3.zip", ahri3},
      {"ahri3.ZIP", ahri3},  // file names ignore letter case
      {"Ahri3.zip.part", std::nullopt},
      {"Ahri0.zip", std::nullopt},
      {"Ahri3", std::nullopt},
      {".zip", std::nullopt},
      {"MyMod.zip", std::nullopt},
  };
  // skinOfPackage accepts exactly a .zip suffix, in any case, on an id that parseSkinId would
  // accept.
  for (const Case& c : cases) EXPECT_EQ(skinOfPackage(c.file), c.skin) << c.file;
}

TEST(SkinsInUse, OnePerChampionInTheOrderFirstUsed) {
  struct Case {
    const char* name;
    SkinList before, after;
  } cases[] = {
      {"added to none", {}, {ahri3}},
      {"added after the others", {garen2, annie1}, {garen2, annie1, ahri3}},
      {"replaces the champion's own, in place", {garen2, ahri5, annie1}, {garen2, ahri3, annie1}},
      {"the same again", {ahri3}, {ahri3}},
  };
  // Replacing keeps the champion's slot: Ahri5 in the middle becomes Ahri3 in the middle rather
  // than being appended.
  for (const Case& c : cases) EXPECT_EQ(withSkin(c.before, ahri3), c.after) << c.name;

  // Removing a champion that is absent leaves the list unchanged.
  EXPECT_EQ(withoutChampion({garen2, ahri3, annie1}, "Ahri"), (SkinList{garen2, annie1}));
  EXPECT_EQ(withoutChampion({garen2}, "Ahri"), (SkinList{garen2}));
  SkinList two{garen2, ahri3};
  // skinOf returns a pointer into the list, or null when the champion has no skin there.
  ASSERT_NE(skinOf(two, "Ahri"), nullptr);
  EXPECT_EQ(*skinOf(two, "Ahri"), ahri3);
  EXPECT_EQ(skinOf(two, "Annie"), nullptr);
}

// ini.ini's 皮肤/使用 both ways: ids joined by commas; a single id, as
// older versions wrote it, still reads.
TEST(SkinsInUse, TheRecordedForm) {
  struct Case {
    const char* name;
    Text recorded;
    SkinList skins;
  } cases[] = {
      {"none", "", {}},
      {"a single id, as written before", "Ahri3", {ahri3}},
      {"several", "Ahri3,Garen2,Annie1", {ahri3, garen2, annie1}},
  };
  // Each of these cases must round-trip: joining the parsed list gives back the recorded text
  // exactly.
  for (const Case& c : cases) {
    EXPECT_EQ(parseSkinIds(c.recorded), c.skins) << c.name;
    EXPECT_EQ(joinSkinIds(c.skins), c.recorded) << c.name;
  }
  struct Read {
    const char* name;
    Text recorded;
    SkinList skins;
  } reads[] = {
      {"blanks around ids", " Ahri3 , Garen2\t", {ahri3, garen2}},
      {"letter case of the file names", "ahri3,GAREN2", {ahri3, garen2}},
      {"empty pieces and garbage passed over",
       ",Ahri3,,Nobody4,Garen0,Annie01,Garen2,",
       {ahri3, garen2}},
      {"a later skin of a champion wins", "Ahri5,Garen2,Ahri3", {garen2, ahri3}},
  };
  // These only read, since parsing trims blanks and drops bad ids. A later id of a champion
  // replaces the earlier one and takes the later position, so Ahri5,Garen2,Ahri3 gives Garen2,
  // Ahri3.
  for (const Read& r : reads) EXPECT_EQ(parseSkinIds(r.recorded), r.skins) << r.name;
}

}  // namespace
