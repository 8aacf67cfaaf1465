/*
 * Checks the INI text helpers without touching the disk: withValue returns the content with one
 * value set, laid out in CRLF lines, and readValue reads a value back by section and key. Section
 * and key names match ignoring ASCII case, but only on whole GBK characters.
 */
#include <gtest/gtest.h>

#include "base/ini.h"

using namespace pimsor;

TEST(Ini, WritesTheLayoutOfTheProfileFunctions) {
  EXPECT_EQ(ini::withValue("", gbk("英雄联盟目录"), gbk("目录"), "D:\\"),
            gbk("[英雄联盟目录]\r\n目录=D:\\\r\n"));
}

TEST(Ini, ReplacesOnlyTheValueAndKeepsOtherLines) {
  std::string before = "; note\r\n[a]\r\nx=1\r\n\r\n[b]\r\nkey = old\r\ny=2\r\n";
  // The section and key match in either case; the key's line is rewritten with the caller's
  // spelling and no blanks around the equals sign.
  std::string after = ini::withValue(before, "B", "KEY", "new");
  EXPECT_EQ(after, "; note\r\n[a]\r\nx=1\r\n\r\n[b]\r\nKEY=new\r\ny=2\r\n");
  EXPECT_EQ(ini::readValue(after, "b", "key"), "new");
  EXPECT_EQ(ini::readValue(after, "a", "x"), "1");
}

TEST(Ini, AddsAKeyToAnExistingSectionAndReadsMissingAsEmpty) {
  std::string after = ini::withValue("[s]\nk=v\n[t]\n", "s", "n", "w");
  EXPECT_EQ(after, "[s]\r\nk=v\r\nn=w\r\n[t]\r\n");
  EXPECT_EQ(ini::readValue(after, "t", "k"), "");
  EXPECT_EQ(ini::readValue("", "s", "k"), "");
  EXPECT_EQ(ini::readValue("k=v\n", "s", "k"), "");  // a key outside any section
}

TEST(Ini, NamesIgnoreAsciiCaseButNeverMatchAnotherChineseCharacter) {
  // 0x81 0x41 and 0x81 0x61 are two characters, not one in two cases.
  const std::string content = "[\x81\x41]\r\nk=1\r\n";
  EXPECT_EQ(ini::readValue(content, "\x81\x41", "K"), "1");
  EXPECT_EQ(ini::readValue(content, "\x81\x61", "k"), "");
  EXPECT_EQ(ini::withValue(content, "\x81\x61", "k", "2"), content + "[\x81\x61]\r\nk=2\r\n");
}
