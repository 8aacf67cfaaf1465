// The failure log: one line per failure with its time, kept small by
// rotation, safe from many threads at once.
#include "base/failures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "base/files.h"
#include "support/temp_dir.h"

namespace pimsor {
namespace {

std::vector<std::string> linesOf(const Bytes& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Failures, OneTimedLinePerFailureFromAnyThread) {
  test::TempDir tmp;
  failures::useFile(files::toNative(tmp.text(gbk("日志\\pimsor.log"))));  // the folder is made
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i)
        failures::record("thread " + std::to_string(t) + " failure " + std::to_string(i));
    });
  for (auto& t : threads) t.join();
  failures::record(gbk("改名失败\r\n第二行"));
  auto lines = linesOf(files::readAll(tmp.text(gbk("日志\\pimsor.log"))));
  ASSERT_EQ(lines.size(), 201u);
  for (const auto& line : lines) {
    // "YYYY-MM-DD hh:mm:ss what", each line ended by CR LF.
    ASSERT_GE(line.size(), 21u);
    EXPECT_EQ(line[4], '-');
    EXPECT_EQ(line[13], ':');
    EXPECT_EQ(line[19], ' ');
    EXPECT_EQ(line.back(), '\r');
  }
  // Written as UTF-8, a line break inside a failure kept on its line.
  EXPECT_EQ(lines.back().substr(20), "改名失败  第二行\r");
}

TEST(Failures, TheLogStaysUnderItsLimit) {
  test::TempDir tmp;
  failures::useFile(files::toNative(tmp.text("pimsor.log")));
  const std::string what(1000, 'x');
  for (int i = 0; i < 1200; ++i) failures::record(what + std::to_string(i));
  auto size = [&](const char* name) { return files::readAll(tmp.text(name)).size(); };
  EXPECT_LE(size("pimsor.log"), failures::kFileLimit);
  EXPECT_LE(size("pimsor.log.1"), failures::kFileLimit);
  EXPECT_GT(size("pimsor.log.1"), failures::kFileLimit - 2000);
  // The newest failure is in the file, the one before in the older file.
  auto newest = linesOf(files::readAll(tmp.text("pimsor.log")));
  ASSERT_FALSE(newest.empty());
  EXPECT_NE(newest.back().find(what + "1199"), std::string::npos);
}

}  // namespace
}  // namespace pimsor
