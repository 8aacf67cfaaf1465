/*
 * Builds the status overlay from the installer job held in the program's state.
 * makeBlurredBackdrop copies a capture of the form into a grid indexed x first, blurs it, and sets
 * the result as a 24-bit BMP on the overlay's picture box. showJob hides that box when there is no
 * job; otherwise it sets the status text and shows the ×. Only a downloading job updates the
 * progress bar and the size line, and both are shown for that status alone.
 */
#include "views/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "install/refusal.h"
#include "program/champions.h"
#include "ui/backdrop.h"

namespace pimsor {

using namespace design;

namespace {

// "九尾妖狐、盖伦"
Text championNames(const SkinList& skins) {
  Text names;
  // Every name after the first gets a "、" in front, so two skins give "A、B", and an empty list
  // gives empty text.
  for (const SkinChoice& s : skins)
    (names += names.empty() ? "" : gbk("、")) += championName(s.champion);
  return names;
}

// Each part on a line of its own: the overlay is narrow.
Text doneText(const JobState& job) {
  Text text;
  // Parts are joined with CRLF and nothing comes before the first, so a job with none of the three
  // facts yields empty text.
  auto add = [&text](const Text& part) { (text += text.empty() ? "" : "\r\n") += part; };
  if (job.listedAny) add(gbk("修改完成，请进入游戏查看！"));
  if (!job.displaced.empty())
    add(gbk("已停用与之冲突的") + championNames(job.displaced) + gbk("皮肤。"));
  if (!job.unavailable.empty())
    add(championNames(job.unavailable) + gbk("的皮肤包已不可用，请重新选择。"));
  return text;
}

Text megabytes(int64_t bytes) {
  char text[32];
  // Negative counts become 0, and integer division rounds down: 3,355,443 bytes gives 33,554,430 /
  // 1,048,576 = 31 tenths, shown as "3.1 MB".
  const int64_t tenths = std::max<int64_t>(bytes, 0) * 10 / (1 << 20);
  std::snprintf(text, sizeof text, "%lld.%lld MB", static_cast<long long>(tenths / 10),
                static_cast<long long>(tenths % 10));
  return text;
}

}  // namespace

int progressPosition(int64_t received, int64_t total) {
  // An unknown or zero total gives position 0, which also keeps the division below from dividing
  // by zero.
  if (total <= 0) return 0;
  double percent = static_cast<double>(received) / static_cast<double>(total) * 100;
  // For 99,996 of 100,000 bytes the percentage is 99.996; times 100 plus 0.5 floors to 10000, so
  // the bar reads 100 just before the end. For 1 of 3 it reads 33.
  auto hundredths = static_cast<float>(std::floor(percent * 100 + 0.5) / 100);
  return static_cast<int>(hundredths);
}

Text downloadedText(int64_t received, int64_t total) {
  Text line = gbk("已下载 ") + megabytes(received);
  if (total > 0) line += " / " + megabytes(total);
  return line;
}

void makeBlurredBackdrop(Program& p) {
  form::Capture cap = p.form.capture();
  const int w = cap.width, h = cap.height;
  // An empty capture (a minimised window) cannot be blurred: the overlay
  // then shows without a new picture.
  if (w <= 0 || h <= 0) return;
  std::vector<std::vector<uint32_t>> pixels(static_cast<size_t>(w),
                                            std::vector<uint32_t>(static_cast<size_t>(h), 0));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) pixels[x][y] = cap.at(x, y);
  p.c(图片框_提示框).setPicture(ui::encodeBmp24(ui::blurCapture(pixels, w, h), w, h));
}

Text jobStatusText(const JobState& job) {
  switch (job.status) {
    case JobStatus::none:
      return {};
    case JobStatus::waiting:
      return gbk("请稍等");
    case JobStatus::noPicture:
      return gbk("不支持该类皮肤，后期将会添加！");
    case JobStatus::notInCatalogue:
      return gbk("该皮肤未添加，无法使用！请联系客服。");
    case JobStatus::defaultRestored:
      return gbk("已恢复默认皮肤");
    case JobStatus::downloading:
      return gbk("正在修改，请勿中途关闭软件！");
    case JobStatus::done:
      return doneText(job);
    case JobStatus::failed:
      // A lack of space carries the figures in job.space, so it gets its own text; every other
      // refusal maps to fixed text.
      if (job.refusal == Refusal::noSpace) return noSpaceText(job.space);
      return gbk(refusalText(job.refusal));
    case JobStatus::cancelled:
      return gbk("已取消");
  }
  // Reached only for a status value outside the enumerators listed above.
  return {};
}

void showJob(Program& p) {
  const JobState& job = p.state.job;
  if (job.status == JobStatus::none) {
    p.c(图片框_提示框).hide();
    return;
  }
  p.c(透明标签_百分比).setText(jobStatusText(job));
  p.c(透明标签_关闭).show();
  const bool downloading = job.status == JobStatus::downloading;
  if (downloading) {
    p.form.setProgress(进度条_下载进度, progressPosition(job.received, job.total));
    p.c(透明标签_已下载)
        .setText(job.retrying ? gbk("网络不稳定，正在重试…")
                              : downloadedText(job.received, job.total));
  }
  // Visibility is set for every status except none, so the bar and the size line disappear once a
  // download becomes done, failed or cancelled.
  p.form.setVisible(进度条_下载进度, downloading);
  p.form.setVisible(透明标签_已下载, downloading);
  p.c(图片框_提示框).show();
}

}  // namespace pimsor
