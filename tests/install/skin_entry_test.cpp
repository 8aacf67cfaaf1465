/*
 * Checks lookUpSkinEntry against a table of catalogues. Each case puts a catalogue and a current
 * skin id into a fresh ProgramState, then compares the link and access code the lookup writes
 * back. Each expected value is empty where the id or the password marker is missing.
 */
#include <gtest/gtest.h>

#include "install/skin_entry.h"

using namespace pimsor;

TEST(LookUpSkinEntry, Cases) {
  const Text pw = gbk("访问密码");
  struct Case {
    const char* name;
    Text catalogue, skinId, link, code;
  } cases[] = {
      {"one entry", "Ahri3LINK" + pw + "CODEAhri3", "Ahri3", "LINK", "CODE"},
      {"prefix inside a longer id", "Ahri10L" + pw + "CAhri10", "Ahri1", "0L", "C"},
      {"case ignored", "ahri3L" + pw + "Cahri3", "Ahri3", "L", "C"},
      {"first occurrence wins", "Garen1xAhri3y" + pw + "zGaren1 Ahri3L" + pw + "CAhri3", "Ahri3", "y",
       "zGaren1 "},
      {"code cut at its own id", "Ahri3L" + pw + "xAhri3yAhri3", "Ahri3", "L", "x"},
      {"same link twice", "Ahri3L" + pw + "C1Ahri3 Ahri4L" + pw + "C2Ahri4", "Ahri4", "L", "C1Ahri3 "},
      {"missing id", "Ahri3L" + pw + "CAhri3", "Zed1", "", ""},
      {"missing marker", "Ahri3LCAhri3", "Ahri3", "", ""},
      {"empty catalogue", "", "Ahri3", "", ""},
  };
  for (const Case& c : cases) {
    ProgramState s;
    s.skinCatalogue = c.catalogue;
    s.currentSkinId = c.skinId;
    // Seeding both fields with "old" shows that a failed lookup clears them rather than leaving an
    // earlier skin's entry.
    s.skinShareLink = "old";
    s.skinAccessCode = "old";
    lookUpSkinEntry(s);
    EXPECT_EQ(s.skinShareLink, c.link) << c.name;
    EXPECT_EQ(s.skinAccessCode, c.code) << c.name;
  }
}
