#include "install/apply.h"

#include <cmath>

#include "base/event_pump.h"
#include "base/files.h"
#include "install/client_zips.h"
#include "install/overlay.h"
#include "install/skin_entry.h"
#include "install/zip_check.h"
#include "net/share_resolver.h"

namespace pimsor {

using namespace design;

namespace {

constexpr int kConnections = 12;

void setStatus(Program& p, const char* utf8Text) { p.c(透明标签_百分比).setText(gbk(utf8Text)); }

// A status the user reads before the overlay closes by itself.
void showStatusThenClose(Program& p, const char* utf8Text) {
  setStatus(p, utf8Text);
  pump::waitProcessingEvents(p.timing.statusPauseMs);
  p.c(图片框_提示框).hide();
}

void showFailure(Program& p) {
  p.c(透明标签_关闭).show();
  p.c(进度条_下载进度).hide();
  setStatus(p, "修改失败，请到官群反馈该问题。");
}

}  // namespace

int progressPosition(int64_t received, int64_t total) {
  if (total <= 0) return 0;
  double percent = static_cast<double>(received) / static_cast<double>(total) * 100;
  auto hundredths = static_cast<float>(std::floor(percent * 100 + 0.5) / 100);
  return static_cast<int>(hundredths);
}

void onUseSkinClicked(Program& p) {
  makeBlurredBackdrop(p);
  p.c(图片框_提示框).show();
  setStatus(p, "请稍等");
  if (p.c(图片框_浏览大皮肤).picture().empty()) {
    setStatus(p, "不支持该类皮肤，后期将会添加！");
    return;
  }
  lookUpSkinEntry(p.state);
  if (p.state.currentSkinNumber.empty()) p.state.currentSkinNumber = "0";
  if (p.state.currentSkinNumber == "0") {
    // A list that could not be written is no success to report.
    if (writeDefaultClientZips(p))
      showStatusThenClose(p, "已恢复默认皮肤");
    else
      showFailure(p);
    return;
  }
  if (p.state.skinShareLink.empty()) {
    showStatusThenClose(p, "该皮肤未添加，无法使用！请联系客服。");
    return;
  }
  const Text package = p.paths.package(p.state.currentSkinId);
  if (files::exists(package)) {
    if (zip::checkFile(package) == zip::Verdict::sound) {
      if (writeClientZips(p, package))
        showStatusThenClose(p, "修改完成，请进入游戏查看！");
      else
        showFailure(p);
      return;
    }
    // Damaged since it was checked, or left by an older version that
    // listed anything the host answered: fetched again.
    files::removeFile(package);
  }
  // The list names the package only once it is complete (report 5), so
  // the game never loads a missing or partial file.
  startSkinDownload(p);
}

void startSkinDownload(Program& p) {
  ensureMarkerFile(p.paths);
  Text address;
  resolveShareLink(p.state.skinShareLink, p.state.skinAccessCode, {}, {}, {}, {}, address);
  if (address.empty()) p.form.messageBox(gbk("失败"), "");

  PackageDownload d;
  d.package = p.paths.package(p.state.currentSkinId);
  d.partial = d.package + ".part";
  // Reports come from the downloader's threads, some while it holds its
  // lock: hand each to the GUI thread and never wait for it there.
  auto report = [&p, d](int32_t code, int64_t received, int64_t total) {
    pump::post([&p, d, code, received, total] { onDownloadProgress(p, d, code, received, total); });
  };
  files::removeFile(d.partial);
  bool began = !address.empty() &&
               p.state.skinDownloader.start(address, d.partial, report, kConnections);
  if (!began) {
    files::removeFile(d.partial);
    p.form.setChecked(图形按钮_使用皮肤, false);
    p.state.skinShareLink.clear();
    p.state.skinAccessCode.clear();
    showFailure(p);
  }
}

void onDownloadProgress(Program& p, const PackageDownload& d, int32_t code, int64_t received,
                        int64_t total) {
  p.c(透明标签_关闭).hide();
  p.form.setProgress(进度条_下载进度, progressPosition(received, total));
  if (code == 1) {
    p.c(透明标签_关闭).show();
    p.c(进度条_下载进度).show();
    setStatus(p, "正在修改，请勿中途关闭软件！");
  } else if (code == 5) {
    // Every byte arrived, but an expired share answers with a web page: only
    // an archive the game can read takes the package's name, and only once
    // it is on the disk, so that a power cut cannot list an empty file.
    if (!files::flushToDisk(d.partial) || zip::checkFile(d.partial) != zip::Verdict::sound ||
        !files::renameReplacing(d.partial, d.package)) {
      files::removeFile(d.partial);
      showFailure(p);
    } else if (!writeClientZips(p, d.package)) {
      showFailure(p);  // the package stays: the next try lists it at once
    } else {
      p.c(透明标签_关闭).show();
      p.c(进度条_下载进度).hide();
      setStatus(p, "修改完成，请进入游戏查看！");
      pump::postAfter(p.timing.doneHideMs, [&p] { p.c(图片框_提示框).hide(); });
    }
  } else if (code == -1) {
    files::removeFile(d.partial);
    showFailure(p);
  }
  p.form.setChecked(图形按钮_使用皮肤, false);
  p.state.skinShareLink.clear();
  p.state.skinAccessCode.clear();
}

void onRestoreDefaultsClicked(Program& p) {
  bool listed = writeDefaultClientZips(p);
  files::removeTree(p.paths.skinFolder);
  // Saying the game is as new when its list could not be written would
  // leave the player with a skin that will not go away.
  p.form.messageBox(gbk(listed ? "英雄联盟变成了新的一样" : "修改失败，请到官群反馈该问题。"),
                    gbk("提示"));
}

void bindInstallHandlers(Program& p) {
  p.bind(图形按钮_使用皮肤, form::Event::Click, onUseSkinClicked);
  p.bind(超级按钮_恢复默认, form::Event::Click, onRestoreDefaultsClicked);
}

}  // namespace pimsor
