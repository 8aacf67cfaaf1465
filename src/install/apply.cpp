#include "install/apply.h"

#include <cmath>

#include "base/event_pump.h"
#include "base/failures.h"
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

void setStatus(Program& p, const char* utf8Text) {
  p.c(透明标签_百分比).setText(gbk(utf8Text));
}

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

void removeLogged(const Text& path, const char* what) {
  if (files::exists(path) && !files::removeFile(path))
    failures::record(Text(what) + ": cannot delete " + path);
}

// What every end of a job does: the button and the selected share go back.
void forgetJob(Program& p) {
  p.state.skinJob.reset();
  p.form.setChecked(图形按钮_使用皮肤, false);
  p.state.skinShareLink.clear();
  p.state.skinAccessCode.clear();
}

// The download ended; its last thread is joined (it has reported already,
// so this is a matter of moments).
void joinDownload(Program& p) {
  p.state.skinDownloader.wait(kStopWait);
}

void endFailed(Program& p, const SkinJob& job) {
  removeLogged(job.download.partial, "apply");
  forgetJob(p);
  showFailure(p);
}

// A cancelled job that ended after its cancel stopped waiting for it.
void endCancelled(Program& p, const SkinJob& job) {
  joinDownload(p);
  removeLogged(job.download.partial, "cancel");
  forgetJob(p);
}

// Every byte arrived, but an expired share answers with a web page: only an
// archive the game can read takes the package's name, and only once it is
// on the disk, so that a power cut cannot list an empty file. Only then is
// it listed.
void endComplete(Program& p, const SkinJob& job) {
  const PackageDownload& d = job.download;
  if (!files::flushToDisk(d.partial)) {
    failures::record("apply: cannot flush " + d.partial);
    endFailed(p, job);
    return;
  }
  if (const zip::Verdict verdict = zip::checkFile(d.partial); verdict != zip::Verdict::sound) {
    failures::record("apply: " + d.partial + ": " + zip::describe(verdict));
    endFailed(p, job);
    return;
  }
  if (!files::renameReplacing(d.partial, d.package)) {
    failures::record("apply: cannot rename " + d.partial + " to " + d.package);
    endFailed(p, job);
    return;
  }
  forgetJob(p);
  if (!writeClientZips(p, d.package)) {
    failures::record("apply: cannot write " + p.state.clientZipsPath);
    showFailure(p);  // the package stays: the next try lists it at once
    return;
  }
  p.c(透明标签_关闭).show();
  p.c(进度条_下载进度).hide();
  setStatus(p, "修改完成，请进入游戏查看！");
  pump::postAfter(p.timing.doneHideMs, [&p] { p.c(图片框_提示框).hide(); });
}

enum class Prepared { cancelled, noAddress, failed, empty, began };

struct LatestProgress {
  std::atomic<int64_t> received{0};
  std::atomic<int64_t> total{0};
  std::atomic<bool> waiting{false};  // a report is posted and has not run yet
};

// The preparing thread's outcome, on the GUI thread.
void onPrepared(Program& p, const std::weak_ptr<SkinJob>& weak, Prepared outcome) {
  auto job = weak.lock();
  if (!job || job != p.state.skinJob) return;
  if (job->preparing.joinable()) job->preparing.join();
  if (outcome == Prepared::began) return;  // its reports take it from here
  if (job->cancelled) {
    endCancelled(p, *job);
    return;
  }
  if (outcome == Prepared::noAddress) p.form.messageBox(gbk("失败"), "");
  if (outcome == Prepared::empty)
    endComplete(p, *job);  // an empty file is complete from the start
  else
    endFailed(p, *job);
}

// The share resolved and the download started, off the GUI thread. `p` is
// only handed on to the GUI thread: this thread reads nothing of it.
void prepare(SkinJob& job, Program* p, std::weak_ptr<SkinJob> weak, net::Downloader& downloader,
             Text link, Text code) {
  Prepared outcome = Prepared::failed;
  try {
    Text address =
        resolveShareLink(link, code, [&job] { return job.cancelled.load(); }).downloadAddress;
    if (job.cancelled) {
      outcome = Prepared::cancelled;
    } else if (address.empty()) {
      outcome = Prepared::noAddress;
    } else {
      files::removeFile(job.download.partial);
      // Reports come from the downloader's threads, some while it holds its
      // lock: each is handed to the GUI thread, never waited for there. Of
      // the progress reports (one per 16 KiB read) only the latest counts,
      // so at most one waits there at a time.
      auto latest = std::make_shared<LatestProgress>();
      auto report = [p, weak, latest](net::DownloadReport what, int64_t received, int64_t total) {
        if (what == net::DownloadReport::progress) {
          latest->received = received;
          latest->total = total;
          if (latest->waiting.exchange(true)) return;
          pump::post([p, weak, latest] {
            latest->waiting = false;
            onDownloadProgress(*p, weak, net::DownloadReport::progress, latest->received,
                               latest->total);
          });
          return;
        }
        pump::post([p, weak, what, received, total] {
          onDownloadProgress(*p, weak, what, received, total);
        });
      };
      net::DownloadStart start =
          downloader.start(address, job.download.partial, report, kConnections);
      bool began = start == net::DownloadStart::began;
      if (began && job.cancelled) downloader.stop();  // a cancel that came during the start
      outcome = began                                    ? Prepared::began
                : start == net::DownloadStart::emptyFile ? Prepared::empty
                : job.cancelled                          ? Prepared::cancelled
                                                         : Prepared::failed;
    }
  } catch (...) {
  }
  pump::post([p, weak, outcome] { onPrepared(*p, weak, outcome); });
  job.markPrepared();
}

}  // namespace

SkinJob::~SkinJob() {
  cancelled = true;
  if (!preparing.joinable()) return;
  downloader.stop();  // a probe under way; a start after this sees `cancelled`
  preparing.join();
}

void SkinJob::markPrepared() {
  std::lock_guard guard(lock_);
  prepared_ = true;
  changed_.notify_all();
}

bool SkinJob::waitPrepared(std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, limit, [this] { return prepared_; });
}

int progressPosition(int64_t received, int64_t total) {
  if (total <= 0) return 0;
  double percent = static_cast<double>(received) / static_cast<double>(total) * 100;
  auto hundredths = static_cast<float>(std::floor(percent * 100 + 0.5) / 100);
  return static_cast<int>(hundredths);
}

void onUseSkinClicked(Program& p) {
  // One download at a time: a click while one runs changes nothing.
  if (p.state.skinJob) return;
  makeBlurredBackdrop(p);
  p.c(图片框_提示框).show();
  p.c(透明标签_关闭).show();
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
  // The list names the package only once it is complete (finished), so
  // the game never loads a missing or partial file.
  startSkinDownload(p);
}

void startSkinDownload(Program& p) {
  ensureMarkerFile(p.paths);
  PackageDownload d;
  d.package = p.paths.package(p.state.currentSkinId);
  d.partial = d.package + ".part";
  auto job = std::make_shared<SkinJob>(d, p.state.skinDownloader);
  p.state.skinJob = job;
  std::weak_ptr<SkinJob> weak = job;
  try {
    job->preparing = std::thread(prepare, std::ref(*job), &p, weak, std::ref(job->downloader),
                                 p.state.skinShareLink, p.state.skinAccessCode);
  } catch (...) {
    failures::record("apply: cannot start a thread");
    endFailed(p, *job);
  }
}

bool endSkinJob(Program& p, std::chrono::milliseconds limit) {
  auto job = p.state.skinJob;
  if (!job) return true;
  auto deadline = std::chrono::steady_clock::now() + limit;
  job->cancelled = true;
  p.state.skinDownloader.stop();
  if (!job->waitPrepared(limit)) return false;
  p.state.skinDownloader.stop();  // in case the start came after the first
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (!p.state.skinDownloader.wait(std::max(left, std::chrono::milliseconds(0)))) return false;
  if (job->preparing.joinable()) job->preparing.join();
  removeLogged(job->download.partial, "cancel");
  forgetJob(p);
  return true;
}

void onDownloadProgress(Program& p, const std::weak_ptr<SkinJob>& weak, net::DownloadReport report,
                        int64_t received, int64_t total) {
  using net::DownloadReport;
  auto job = weak.lock();
  if (!job || job != p.state.skinJob) return;
  const bool final = net::isFinal(report);
  if (job->cancelled) {
    if (final) endCancelled(p, *job);
    return;
  }
  p.form.setProgress(进度条_下载进度, progressPosition(received, total));
  if (report == DownloadReport::started) {
    p.form.setChecked(图形按钮_使用皮肤, false);
    p.c(透明标签_关闭).show();
    p.c(进度条_下载进度).show();
    setStatus(p, "正在修改，请勿中途关闭软件！");
    return;
  }
  if (!final) return;
  joinDownload(p);
  if (report == DownloadReport::finished)
    endComplete(p, *job);
  else if (report == DownloadReport::failed)
    endFailed(p, *job);
  else
    endCancelled(p, *job);
}

void onStatusOverlayClosed(Program& p) {
  if (p.state.skinJob && !endSkinJob(p, kStopWait))
    failures::record("cancel: the download did not stop within 5 s");
  p.c(图片框_提示框).hide();
}

void onRestoreDefaultsClicked(Program& p) {
  // A download under way would bring its package back after the restore.
  if (p.state.skinJob) {
    if (!endSkinJob(p, kStopWait))
      failures::record("restore: the download did not stop within 5 s");
    p.c(图片框_提示框).hide();
  }
  bool listed = writeDefaultClientZips(p);
  if (!listed) failures::record("restore: cannot write " + p.state.clientZipsPath);
  bool removed = files::removeTree(p.paths.skinFolder);
  if (!removed) failures::record("restore: cannot delete all of " + p.paths.skinFolder);
  // Saying the game is as new when its list could not be written, or when
  // packages are left, would leave the player with a skin that will not go.
  p.form.messageBox(
      gbk(listed && removed ? "英雄联盟变成了新的一样" : "修改失败，请到官群反馈该问题。"),
      gbk("提示"));
}

void bindInstallHandlers(Program& p) {
  p.bind(图形按钮_使用皮肤, form::Event::Click, onUseSkinClicked);
  p.bind(超级按钮_恢复默认, form::Event::Click, onRestoreDefaultsClicked);
  p.bind(透明标签_关闭, form::Event::LeftDown, onStatusOverlayClosed);
}

}  // namespace pimsor
