// What reaches the disk, and in which order, when a file is replaced.
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/ini.h"
#include "support/disk_calls.h"
#include "support/temp_dir.h"

using namespace pimsor;

namespace {

std::string native(const Text& path) {
  return std::filesystem::weakly_canonical(files::toNative(path)).string();
}

// The calls of one replacement: its temporary file is flushed, renamed over
// the file, and the folder synced, so the rename itself is on the disk.
void expectDurableReplacement(const std::vector<test::DiskCall>& calls, const Text& file) {
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].call, "fsync");
  EXPECT_EQ(calls[0].path.rfind(native(file) + ".pimsor-", 0), 0u) << calls[0].path;
  EXPECT_EQ(calls[1].call, "rename");
  EXPECT_EQ(native(calls[1].path), calls[0].path);
  EXPECT_EQ(native(calls[1].to), native(file));
  EXPECT_EQ(calls[2].call, "fsync");
  EXPECT_EQ(calls[2].path, native(file).substr(0, native(file).rfind('/')));
}

}  // namespace

TEST(DurableFiles, AReplacementIsOnTheDiskBeforeItsNameAndTheNameAfter) {
  test::TempDir tmp;
  const Text list = tmp.text("ClientZips.txt");
  files::writeAll(list, "33 packages");
  test::clearDiskCalls();
  ASSERT_TRUE(files::replaceAtomically(list, "34 packages"));
  expectDurableReplacement(test::diskCalls(), list);
  EXPECT_EQ(files::readAll(list), "34 packages");

  // The configuration goes the same way.
  const Text ini = tmp.text("ini.ini");
  test::clearDiskCalls();
  ASSERT_TRUE(ini::writeFileValue(ini, "s", "k", "v"));
  expectDurableReplacement(test::diskCalls(), ini);
}

TEST(DurableFiles, AFailedWriteFlushesAndRenamesNothing) {
  test::TempDir tmp;
  test::clearDiskCalls();
  EXPECT_FALSE(files::replaceAtomically(tmp.text("missing\\ClientZips.txt"), "x"));
  EXPECT_TRUE(test::diskCalls().empty());
}
