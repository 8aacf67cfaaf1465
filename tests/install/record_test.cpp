// The record of what the program downloaded and which lists it wrote.
#include <gtest/gtest.h>

#include "install/record.h"

using namespace pimsor;

namespace {

TEST(Record, KeepsItsEntriesAcrossAWriteAndARead) {
  Record record;
  record.addPackage({"Ahri3.zip", 3145728, "ab"});
  record.addPackage({"ahri3.ZIP", 7, "cd"});  // the same file
  record.setList(gbk("D:\\英雄=联盟\\Game\\ClientZips.txt"), {"AHRI3.zip", "Garen2.zip"});
  EXPECT_EQ(record.packages.size(), 1u);
  EXPECT_EQ(record.lists[0].listed, std::vector<Text>{"AHRI3.zip"});  // only what is recorded
  EXPECT_EQ(parseRecord(recordBytes(record)), record);
}

}  // namespace
