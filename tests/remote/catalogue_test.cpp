/*
 * Checks that the built-in catalogue share unscrambles to its expected link and code.
 */
#include <gtest/gtest.h>

#include "remote/catalogue.h"

using namespace pimsor;
using namespace pimsor::remote;

TEST(Catalogue, BuiltInShareUnscrambles) {
  ShareAccess access = unscrambleShare(builtInCatalogueShare());
  EXPECT_EQ(access.link, "http://pan.baidu.com/pimsorSkinList");
  EXPECT_EQ(access.code, "pm58");

  // With the two keys swapped, neither part unscrambles, so both come back empty.
  CatalogueShare swappedKeys = builtInCatalogueShare();
  std::swap(swappedKeys.linkKey, swappedKeys.codeKey);
  access = unscrambleShare(swappedKeys);
  EXPECT_EQ(access.link, "");
  EXPECT_EQ(access.code, "");
}
