/*
 * Checks how a skin's share entry is found in catalogue text, where each entry is written as the
 * id, the link, the marker held in pw, the access code, then the id again. expectEntry parses the
 * whole catalogue, looks up one parsed id and compares the link and code it finds. Both tests are
 * tables of cases run in order through that one helper.
 */
#include <gtest/gtest.h>

#include "program/skin_catalogue.h"

using namespace pimsor;

namespace {

// No entry where the link is empty.
void expectEntry(const Text& catalogue, const Text& skinId, const Text& link, const Text& code,
                 const char* name) {
  // skinId is dereferenced unchecked, so every case's id must parse, even in cases that expect no
  // entry.
  std::optional<ShareEntry> entry =
      lookUpSkinEntry(SkinCatalogue::parse(catalogue), *parseSkinId(skinId));
  // This ASSERT ends only the current case; an empty expected link means the lookup must come back
  // empty.
  ASSERT_EQ(entry.has_value(), !link.empty()) << name;
  if (!entry) return;
  EXPECT_EQ(entry->link, link) << name;
  EXPECT_EQ(entry->code, code) << name;
}

}  // namespace

TEST(SkinCatalogue, Cases) {
  const Text pw = gbk("访问密码");
  struct Case {
    const char* name;
    // In the "code cut" case the code stops at the first whole closing id, so xAhri3yAhri3 after
    // the marker yields x.
    Text catalogue, skinId, link, code;
  } cases[] = {
      {"one entry", "Ahri3LINK" + pw + "CODEAhri3", "Ahri3", "LINK", "CODE"},
      {"case ignored", "ahri3L" + pw + "Cahri3", "Ahri3", "L", "C"},
      // An id inside another entry's link no longer hides its own entry.
      {"an id inside another entry", "Garen1xAhri3y" + pw + "zGaren1 Ahri3L" + pw + "CAhri3",
       "Ahri3", "L", "C"},
      {"the first entry of an id wins", "Ahri3L1" + pw + "C1Ahri3 Ahri3L2" + pw + "C2Ahri3",
       "Ahri3", "L1", "C1"},
      {"remarks between entries", gbk("九尾妖狐 皮肤：\r\n") + "Ahri3L" + pw + "CAhri3\r\n--\r\n",
       "Ahri3", "L", "C"},
      {"code cut at its own id", "Ahri3L" + pw + "xAhri3yAhri3", "Ahri3", "L", "x"},
      {"same link twice", "Ahri3L" + pw + "C1Ahri3 Ahri4L" + pw + "C2Ahri4", "Ahri4", "L", "C2"},
      {"missing id", "Ahri3L" + pw + "CAhri3", "Zed1", "", ""},
      {"missing marker", "Ahri3LCAhri3", "Ahri3", "", ""},
      {"empty catalogue", "", "Ahri3", "", ""},
  };
  for (const Case& c : cases) expectEntry(c.catalogue, c.skinId, c.link, c.code, c.name);
}

// An id is matched whole: the byte after it is no digit.
TEST(SkinCatalogue, WholeIds) {
  const Text pw = gbk("访问密码");
  // Builds one entry ending in CRLF: entry("Ahri1", "L", "c") gives Ahri1, L, the marker, c, then
  // Ahri1.
  auto entry = [&](const Text& id, const Text& link, const Text& code) {
    return id + link + pw + code + id + "\r\n";
  };
  const Text tens =
      entry("Ahri10", "http://h/s/ten", "c10") + entry("Ahri11", "http://h/s/11", "c11") +
      entry("Ahri12", "http://h/s/12", "c12") + entry("Ahri13", "http://h/s/13", "c13");
  struct Case {
    const char* name;
    Text catalogue, skinId, link, code;
  } cases[] = {
      {"1 after 10 to 13", tens + entry("Ahri1", "http://h/s/one", "c1"), "Ahri1", "http://h/s/one",
       "c1"},
      {"1 before 10 to 13", entry("Ahri1", "http://h/s/one", "c1") + tens, "Ahri1",
       "http://h/s/one", "c1"},
      {"10 among 10 to 13", tens, "Ahri12", "http://h/s/12", "c12"},
      {"1 absent, 10 to 13 present", tens, "Ahri1", "", ""},
      {"inside an access code", entry("Ahri10", "L10", "xAhri1y") + entry("Ahri1", "L1", "c1"),
       "Ahri1", "L1", "c1"},
      {"code holding a longer id", entry("Ahri1", "L", "Ahri19z"), "Ahri1", "L", "Ahri19z"},
      {"lower-case entry", entry("ahri10", "L10", "c10") + entry("ahri1", "L1", "c1"), "Ahri1",
       "L1", "c1"},
      {"closing id at the end", "Ahri1L" + pw + "cAhri1", "Ahri1", "L", "c"},
      {"only a longer closing id", "Ahri1L" + pw + "cAhri10", "Ahri1", "L", ""},
  };
  // The last case still finds Ahri1 with link L but with an empty code, because Ahri10 does not
  // close an Ahri1 entry.
  for (const Case& c : cases) expectEntry(c.catalogue, c.skinId, c.link, c.code, c.name);
}
