// What the player reads for every way a package, a download's start or a
// write of the list can go wrong.
#include <gtest/gtest.h>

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
      {DownloadStart::aboveFreeSpace, kTooLarge},
      {DownloadStart::failed, kFailed},
      {DownloadStart::refused, kFailed},
  };
  for (const auto& c : cases) EXPECT_EQ(refusalText(refusalOf(c.start)), c.text);
}

TEST(Refusal, AListNotWrittenSaysWhy) {
  EXPECT_EQ(std::string(refusalText(refusalOf(ListWrite::notWritable))),
            "修改失败：无法写入 ClientZips.txt，请关闭游戏，并确认该文件不是只读的。");
  EXPECT_EQ(std::string(refusalText(refusalOf(ListWrite::unrecognised))),
            "修改失败：无法识别 ClientZips.txt 的格式，请到官群反馈该问题。");
}

}  // namespace
