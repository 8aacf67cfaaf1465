/*
 * Fills the status overlay with a blurred picture of the main window behind it, a text for each
 * job status, and a progress bar shown only while downloading.
 */
#include "install/overlay.h"

#include "program/champions.h"
#include "ui/backdrop.h"

namespace pimsor {

using namespace design;

namespace {

// "九尾妖狐、盖伦"
Text championNames(const SkinList& skins) {
  Text names;
  // The separator goes only between names, so an empty list gives empty text.
  for (const SkinChoice& s : skins) (names += names.empty() ? "" : gbk("、")) += championName(s.champion);
  return names;
}

// Each part on a line of its own: the overlay is narrow.
Text doneText(const JobState& job) {
  Text text;
  // Each present part is added on its own line, so a done job with none of them shows empty text.
  auto add = [&text](const Text& part) { (text += text.empty() ? "" : "\r\n") += part; };
  if (job.listedAny) add(gbk("修改完成，请进入游戏查看！"));
  if (!job.displaced.empty())
    add(gbk("已停用与之冲突的") + championNames(job.displaced) + gbk("皮肤。"));
  if (!job.unavailable.empty())
    add(championNames(job.unavailable) + gbk("的皮肤包已不可用，请重新选择。"));
  return text;
}

}  // namespace

void makeBlurredBackdrop(Program& p) {
  form::Capture cap = p.form.capture();
  const int w = cap.width, h = cap.height;
  // An empty capture (a minimised window) cannot be blurred: the overlay
  // then shows without a new picture.
  if (w <= 0 || h <= 0) return;
  // Copied column by column into pixels[x][y], the layout blurCapture reads.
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
    case JobStatus::unsupported:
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
      return gbk("修改失败，请到官群反馈该问题。");
  }
  // Reached only for a value outside the listed statuses.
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
  // The progress is set only while downloading, and the bar is hidden for every other status; the
  // close label shows for any status but none.
  const bool downloading = job.status == JobStatus::downloading;
  if (downloading) p.form.setProgress(进度条_下载进度, job.progress);
  p.form.setVisible(进度条_下载进度, downloading);
  p.c(图片框_提示框).show();
}

}  // namespace pimsor
