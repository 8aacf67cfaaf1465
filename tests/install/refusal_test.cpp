// What the player reads for every way a package, a download's start or a
// write of the list can go wrong.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "install/refusal.h"

using namespace pimsor;

namespace {

const std::string kFailed = "修改失败，请到官群反馈该问题。";
const std::string kDamaged = "皮肤包已损坏，请稍后重试。";
const std::string kExpired = "皮肤包已失效，请到官群反馈该问题。";
const std::string kUnsupported = "皮肤包的格式不受支持，请到官群反馈该问题。";
const std::string kTooLarge = "皮肤包太大，无法使用。";

TEST(Refusal, EveryVerdictHasItsText) {
  using zip::Verdict;
  const struct {
    Verdict verdict;
    std::string text;
  } cases[] = {
      {Verdict::notAnArchive, kExpired}, {Verdict::cutShort, kDamaged},
      {Verdict::badDirectory, kDamaged}, {Verdict::headerMismatch, kDamaged},
      {Verdict::badData, kDamaged},      {Verdict::unsupported, kUnsupported},
      {Verdict::tooLarge, kTooLarge},    {Verdict::unreadable, kFailed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusalText(refusalOf(c.verdict)), c.text) << zip::describe(c.verdict);
}

TEST(Refusal, EveryStartThatDidNotBeginHasItsText) {
  using net::DownloadStart;
  const struct {
    DownloadStart start;
    std::string text;
  } cases[] = {
      {DownloadStart::aboveMaxPackage, kTooLarge},
      {DownloadStart::aboveFreeSpace, "磁盘空间不足，请清理后重试。"},
      {DownloadStart::failed, kFailed},
      {DownloadStart::refused, kFailed},
  };
  for (const auto& c : cases) EXPECT_EQ(refusalText(refusalOf(c.start)), c.text);
}

// Too little room says which drive and how much to free, from the package's
// size and the free space; what it says is never less than what is lacking.
TEST(Refusal, TooLittleSpaceNamesTheDriveAndTheShortfall) {
  constexpr int64_t kMiB = 1 << 20;
  const struct {
    const char* folder;
    int64_t size;
    std::optional<int64_t> free;
    const char* text;  // nullptr: it fits
  } cases[] = {
      {"C:\\Skin", 2 * kMiB, 1600000, "磁盘空间不足：C 盘还需要 0.5 MB，请清理后重试。"},
      {"c:\\Skin", 2 * kMiB, 2 * kMiB - 1, "磁盘空间不足：C 盘还需要 0.1 MB，请清理后重试。"},
      {"D:\\Skin", 300 * kMiB, 0, "磁盘空间不足：D 盘还需要 300.0 MB，请清理后重试。"},
      {"\\\\nas\\Skin", 3 * kMiB, kMiB, "磁盘空间不足：还需要 2.0 MB，请清理后重试。"},
      {"C:\\Skin", 2 * kMiB, 2 * kMiB, nullptr},
      {"C:\\Skin", 2 * kMiB, std::nullopt, nullptr},  // not known: the download is tried
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const int64_t lacking = net::spaceShortfall(c.size, c.free);
    if (!c.text) {
      EXPECT_EQ(lacking, 0);
      continue;
    }
    EXPECT_EQ(noSpaceText({driveLetter(c.folder), lacking}), gbk(c.text));
  }
}

TEST(Refusal, AListNotWrittenSaysWhy) {
  EXPECT_EQ(std::string(refusalText(refusalOf(ListWrite::notWritable))),
            "修改失败：无法写入 ClientZips.txt，请关闭游戏，并确认该文件不是只读的。");
  EXPECT_EQ(std::string(refusalText(refusalOf(ListWrite::unrecognised))),
            "修改失败：无法识别 ClientZips.txt 的格式，请到官群反馈该问题。");
}

}  // namespace
