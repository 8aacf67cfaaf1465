#include "install/apply.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/event_pump.h"
#include "base/failures.h"
#include "base/files.h"
#include "install/client_zips.h"
#include "install/overlay.h"
#include "install/skin_in_use.h"
#include "install/zip_check.h"
#include "net/deployment.h"
#include "net/share_resolver.h"

namespace pimsor {

using namespace design;

namespace {

constexpr int kConnections = 12;

using Outcome = Installer::Outcome;

ClientZipsFile clientZips(const Program& p) {
  return {p.state.clientZipsPath, p.paths.skinFolder};
}

// Every write of the list goes through these two: the record in ini.ini
// follows what the list names, and the window shows the skin then in use.
void afterListWritten(Program& p, bool written, const Text& skinId) {
  if (written && !recordSkinId(p.paths, skinId))
    failures::record("apply: cannot record " + skinId + " in " + p.paths.iniFile());
  if (p.listWritten) p.listWritten(p);
}

ListWrite writeApplied(Program& p, const Text& package) {
  const ListWrite written = writeClientZips(clientZips(p), package);
  afterListWritten(p, written == ListWrite::written, packageId(package));
  return written;
}

ListWrite writeDefault(Program& p) {
  const ListWrite written = writeDefaultClientZips(clientZips(p));
  afterListWritten(p, written == ListWrite::written, {});
  return written;
}

const char* describe(ListWrite write) {
  return write == ListWrite::unrecognised ? "is not ANSI text; left as it is" : "cannot be written";
}

void removeLogged(const Text& path, const char* what) {
  if (files::exists(path) && !files::removeFile(path))
    failures::record(Text(what) + ": cannot delete " + path);
}

// A package the game can read. A share that has expired answers with a web
// page, and a file can be damaged on the disk; neither may be listed. The
// check can take seconds (a package of gigabytes), so it runs here, off the
// GUI thread, and gives up when the job is cancelled.
zip::Verdict checkPackage(const SkinJob& job, const Text& path) {
  return zip::checkFile(path, {deployment::maxInflatedBytes(), &job.cancelled});
}

struct LatestProgress {
  std::atomic<int64_t> received{0};
  std::atomic<int64_t> total{0};
  std::atomic<bool> waiting{false};  // a report is posted and has not run yet
};

// Reports come from the downloader's threads, some while it holds its lock:
// each is handed to the GUI thread, never waited for there. Of the progress
// reports (one per 16 KiB read) only the latest counts, so at most one
// waits there at a time.
net::ProgressCallback reportsTo(Installer* installer, std::weak_ptr<SkinJob> weak) {
  auto latest = std::make_shared<LatestProgress>();
  return [installer, weak, latest](net::DownloadReport what, int64_t received, int64_t total) {
    if (what == net::DownloadReport::progress) {
      latest->received = received;
      latest->total = total;
      if (latest->waiting.exchange(true)) return;
      pump::post([installer, weak, latest] {
        latest->waiting = false;
        installer->onDownloadProgress(weak, net::DownloadReport::progress, latest->received,
                                      latest->total);
      });
      return;
    }
    pump::post([installer, weak, what, received, total] {
      installer->onDownloadProgress(weak, what, received, total);
    });
  };
}

// The last step: every byte arrived. Only an archive the game can read
// takes the package's name, and only once it is on the disk, so that a
// power cut cannot list an empty file.
Outcome complete(SkinJob& job) {
  const PackageDownload& d = job.download;
  if (!files::flushToDisk(d.partial)) {
    failures::record("apply: cannot flush " + d.partial);
    return Outcome::failed;
  }
  if (const zip::Verdict verdict = checkPackage(job, d.partial); verdict != zip::Verdict::sound) {
    if (verdict == zip::Verdict::cancelled) return Outcome::cancelled;
    failures::record("apply: " + d.partial + ": " + zip::describe(verdict));
    job.refusal = refusalOf(verdict);
    return Outcome::failed;
  }
  if (!files::renameReplacing(d.partial, d.package)) {
    failures::record("apply: cannot rename " + d.partial + " to " + d.package);
    return Outcome::failed;
  }
  return Outcome::listable;
}

// The first step: a sound package already on the disk is listed at once;
// otherwise the share is resolved and the download started. Without a
// share (重新使用) nothing is downloaded. `installer` is only handed on to
// the GUI thread: this thread reads nothing of it.
Outcome prepare(SkinJob& job, Installer* installer, const std::weak_ptr<SkinJob>& weak) {
  const PackageDownload& d = job.download;
  const std::optional<ShareEntry>& share = job.share;
  if (files::exists(d.package)) {
    const zip::Verdict verdict = checkPackage(job, d.package);
    if (verdict == zip::Verdict::sound) return Outcome::listable;
    if (job.cancelled) return Outcome::cancelled;
    // Damaged since it was checked, or left by an older version that
    // listed anything the host answered: fetched again, if there is a share.
    failures::record("apply: " + d.package + ": " + zip::describe(verdict) + "; deleted");
    files::removeFile(d.package);
  } else if (!share) {
    failures::record("apply: " + d.package + " is gone");
  }
  if (!share) {
    job.packageGone = true;
    return Outcome::failed;
  }
  Text address = resolveShareLink(share->link, share->code, [&job] {
                   return job.cancelled.load();
                 }).downloadAddress;
  if (job.cancelled) return Outcome::cancelled;
  if (address.empty()) return Outcome::noAddress;
  files::removeFile(d.partial);
  const net::DownloadStart start =
      job.downloader.start(address, d.partial, reportsTo(installer, weak), kConnections);
  if (start == net::DownloadStart::began) {
    if (job.cancelled) job.downloader.stop();  // a cancel that came during the start
    return Outcome::began;
  }
  if (job.cancelled) return Outcome::cancelled;
  // An empty file is complete from the start.
  if (start == net::DownloadStart::emptyFile) return complete(job);
  job.refusal = refusalOf(start);
  return Outcome::failed;
}

// Runs `step` on the job's thread and posts its outcome; nothing escapes
// the thread.
void runStep(Installer* installer, const std::shared_ptr<SkinJob>& job,
             std::function<Outcome(SkinJob&)> step) {
  std::weak_ptr<SkinJob> weak = job;
  SkinJob* raw = job.get();
  job->run([installer, weak, raw, step = std::move(step)] {
    Outcome outcome = Outcome::failed;
    try {
      outcome = step(*raw);
    } catch (...) {
    }
    pump::post([installer, weak, outcome] { installer->onStepDone(weak, outcome); });
  });
}

}  // namespace

SkinJob::~SkinJob() {
  cancelled = true;
  if (!thread_.joinable()) return;
  downloader.stop();  // a probe under way; a start after this sees `cancelled`
  thread_.join();
}

void SkinJob::run(std::function<void()> step) {
  joinStep();
  {
    std::lock_guard guard(lock_);
    running_ = true;
  }
  try {
    thread_ = std::thread([this, step = std::move(step)] {
      step();
      std::lock_guard guard(lock_);
      running_ = false;
      changed_.notify_all();
    });
  } catch (...) {
    std::lock_guard guard(lock_);
    running_ = false;
    throw;
  }
}

bool SkinJob::waitStep(std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, limit, [this] { return !running_; });
}

void SkinJob::joinStep() {
  if (thread_.joinable()) thread_.join();
}

int progressPosition(int64_t received, int64_t total) {
  if (total <= 0) return 0;
  double percent = static_cast<double>(received) / static_cast<double>(total) * 100;
  auto hundredths = static_cast<float>(std::floor(percent * 100 + 0.5) / 100);
  return static_cast<int>(hundredths);
}

namespace {

Text megabytes(int64_t bytes) {
  char text[32];
  const int64_t tenths = std::max<int64_t>(bytes, 0) * 10 / (1 << 20);
  std::snprintf(text, sizeof text, "%lld.%lld MB", static_cast<long long>(tenths / 10),
                static_cast<long long>(tenths % 10));
  return text;
}

}  // namespace

Text downloadedText(int64_t received, int64_t total) {
  Text line = gbk("已下载 ") + megabytes(received);
  if (total > 0) line += " / " + megabytes(total);
  return line;
}

void Installer::setStatus(const char* utf8Text) {
  p_.c(透明标签_百分比).setText(gbk(utf8Text));
}

// A status the user reads before the overlay closes by itself.
void Installer::showStatusThenClose(const char* utf8Text) {
  setStatus(utf8Text);
  pump::waitProcessingEvents(p_.timing.statusPauseMs);
  p_.c(图片框_提示框).hide();
}

void Installer::showProgressLines(bool shown) {
  p_.form.setVisible(进度条_下载进度, shown);
  p_.form.setVisible(透明标签_已下载, shown);
}

void Installer::closeOverlayAfter(int ms) {
  pump::postAfter(ms, [this, opening = overlayOpenings_] {
    if (overlayOpenings_ == opening) p_.c(图片框_提示框).hide();
  });
}

// The overlay stays, saying why, until the player closes it.
void Installer::showFailure(Refusal refusal) {
  p_.c(透明标签_关闭).show();
  showProgressLines(false);
  setStatus(refusalText(refusal));
}

// What every end of a job does: the button goes back.
void Installer::forgetJob() {
  job_.reset();
  p_.form.setChecked(图形按钮_使用皮肤, false);
}

void Installer::endFailed(const SkinJob& job) {
  removeLogged(job.download.partial, "apply");
  if (job.refusal == Refusal::unsupported && job.share)
    unsupportedShares_.emplace(job.share->link, job.share->code);
  forgetJob();
  if (job.packageGone && job.whenGone) {
    p_.c(图片框_提示框).hide();
    job.whenGone();
    return;
  }
  showFailure(job.refusal);
}

// A cancelled job that ended after its cancel stopped waiting for it.
void Installer::endCancelled(SkinJob& job) {
  job.downloader.wait(kStopWait);
  removeLogged(job.download.partial, "cancel");
  forgetJob();
}

void Installer::listPackage(const SkinJob& job) {
  const Text package = job.download.package;
  forgetJob();
  if (const ListWrite written = writeApplied(p_, package); written != ListWrite::written) {
    failures::record("apply: " + p_.state.clientZipsPath + " " + describe(written));
    showFailure(refusalOf(written));  // the package stays: the next try lists it at once
    return;
  }
  p_.c(透明标签_关闭).show();
  showProgressLines(false);
  setStatus("修改完成，请进入游戏查看！");
  closeOverlayAfter(p_.timing.doneHideMs);
}

void Installer::finish(SkinJob& job) {
  try {
    runStep(this, job_, complete);
  } catch (...) {
    failures::record("apply: cannot start a thread");
    endFailed(job);
  }
}

bool Installer::leaving(const std::shared_ptr<SkinJob>& job) const {
  return std::find(leaving_.begin(), leaving_.end(), job) != leaving_.end();
}

void Installer::endLeaving(const std::shared_ptr<SkinJob>& job) {
  job->joinStep();
  job->downloader.wait(kStopWait);
  removeLogged(job->download.partial, "cancel");
  leaving_.erase(std::find(leaving_.begin(), leaving_.end(), job));
}

bool Installer::downloading() const {
  if (job_ && job_->downloader.busy()) return true;
  return std::any_of(leaving_.begin(), leaving_.end(),
                     [](const auto& job) { return job->downloader.busy(); });
}

void Installer::onStepDone(const std::weak_ptr<SkinJob>& weak, Outcome outcome) {
  auto job = weak.lock();
  if (job && leaving(job) && outcome != Outcome::began) endLeaving(job);
  if (!job || job != job_) return;
  // Its reports take it from here. Not joined here: a quick download's
  // last report may already have started the next step.
  if (outcome == Outcome::began) return;
  job->joinStep();
  if (job->cancelled) {
    endCancelled(*job);
    return;
  }
  switch (outcome) {
    case Outcome::listable:
      listPackage(*job);
      return;
    case Outcome::noAddress:
      p_.form.messageBox(gbk("失败"), "");
      endFailed(*job);
      return;
    default:
      endFailed(*job);
      return;
  }
}

// The overlay over a frosted picture of the window, saying "请稍等".
void Installer::openOverlay() {
  ++overlayOpenings_;
  makeBlurredBackdrop(p_);
  p_.c(图片框_提示框).show();
  p_.c(透明标签_关闭).show();
  setStatus("请稍等");
}

void Installer::onUseSkinClicked() {
  if (job_) return;
  openOverlay();
  if (p_.c(图片框_浏览大皮肤).picture().empty()) {
    setStatus("不支持该类皮肤，后期将会添加！");
    return;
  }
  const SkinChoice choice = p_.state.selectedSkin;
  if (choice.number == 0) {
    // A list that could not be written is no success to report.
    if (const ListWrite written = writeDefault(p_); written == ListWrite::written)
      showStatusThenClose("已恢复默认皮肤");
    else
      showFailure(refusalOf(written));
    return;
  }
  std::optional<ShareEntry> share = lookUpSkinEntry(p_.state.skinCatalogue, choice.id());
  if (!share) {
    // Stays until the ×: a refusal read in passing is a refusal not read.
    setStatus("该皮肤未添加，无法使用！请联系客服。");
    return;
  }
  if (unsupportedShares_.count({share->link, share->code})) {
    showFailure(Refusal::unsupported);
    return;
  }
  // The list names the package only once it is complete and sound, so the
  // game never loads a missing, partial or broken file.
  startJob(choice.id(), *share);
}

void Installer::reapply(const SkinChoice& skin, std::function<void()> whenGone) {
  if (job_) return;
  openOverlay();
  startJob(skin.id(), std::nullopt, std::move(whenGone));
}

void Installer::startJob(const Text& skinId, const std::optional<ShareEntry>& share,
                         std::function<void()> whenGone) {
  ensureMarkerFile(p_.paths);
  PackageDownload d;
  d.package = p_.paths.package(skinId);
  d.partial = d.package + ".part";
  job_ = std::make_shared<SkinJob>(d);
  job_->share = share;
  job_->whenGone = std::move(whenGone);
  try {
    std::weak_ptr<SkinJob> weak = job_;
    runStep(this, job_, [this, weak](SkinJob& job) { return prepare(job, this, weak); });
  } catch (...) {
    failures::record("apply: cannot start a thread");
    endFailed(*job_);
  }
}

bool Installer::endJob(std::chrono::milliseconds limit) {
  auto job = job_;
  if (!job) return true;
  auto deadline = std::chrono::steady_clock::now() + limit;
  job->cancelled = true;
  job->downloader.stop();
  if (!job->waitStep(limit)) return false;
  job->downloader.stop();  // in case the start came after the first
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (!job->downloader.wait(std::max(left, std::chrono::milliseconds(0)))) return false;
  job->joinStep();
  removeLogged(job->download.partial, "cancel");
  forgetJob();
  return true;
}

void Installer::onDownloadProgress(const std::weak_ptr<SkinJob>& weak, net::DownloadReport report,
                                   int64_t received, int64_t total) {
  using net::DownloadReport;
  auto job = weak.lock();
  const bool final = net::isFinal(report);
  if (job && final && leaving(job)) endLeaving(job);
  if (!job || job != job_) return;
  if (job->cancelled) {
    if (final) endCancelled(*job);
    return;
  }
  p_.form.setProgress(进度条_下载进度, progressPosition(received, total));
  p_.c(透明标签_已下载).setText(downloadedText(received, total));
  if (report == DownloadReport::started) {
    p_.form.setChecked(图形按钮_使用皮肤, false);
    p_.c(透明标签_关闭).show();
    showProgressLines(true);
    setStatus("正在修改，请勿中途关闭软件！");
    return;
  }
  if (!final) return;
  // The download ended; its last thread is joined (it has reported
  // already, so this is a matter of moments).
  job->downloader.wait(kStopWait);
  if (report == DownloadReport::finished)
    finish(*job);  // the overlay keeps its text while the package is checked
  else if (report == DownloadReport::failed)
    endFailed(*job);
  else
    endCancelled(*job);
}

// A × that stops a job says so for a moment, so the player knows nothing
// was installed; any other × just closes. A job that does not end at once
// (under Wine a request already waiting runs on to its time-out) ends by
// itself, and 使用皮肤 works meanwhile.
void Installer::onStatusOverlayClosed() {
  if (!job_) {
    p_.c(图片框_提示框).hide();
    return;
  }
  if (!endJob(kCancelWait)) {
    leaving_.push_back(job_);
    forgetJob();
  }
  showProgressLines(false);
  setStatus("已取消");
  closeOverlayAfter(p_.timing.cancelledHideMs);
}

void Installer::onRestoreDefaultsClicked() {
  // Every package goes, and a download under way with them: one stray
  // click must not cost the player all of that.
  const Text question = gbk("将删除 ") + p_.paths.skinFolder +
                        gbk(" 里下载的全部皮肤包，并让客户端恢复默认文件。确定吗？");
  if (!p_.form.askYesNo(question, gbk("提示"))) return;
  // A download under way would bring its package back after the restore.
  if (job_) {
    if (!endJob(kStopWait)) failures::record("restore: the download did not stop within 5 s");
    p_.c(图片框_提示框).hide();
  }
  // The packages go only once the list no longer names them: a list that
  // cannot be replaced (the game holds it, it is read-only) would
  // otherwise send the game to files that are gone.
  if (const ListWrite listed = writeDefault(p_); listed != ListWrite::written) {
    failures::record("restore: " + p_.state.clientZipsPath + " " + describe(listed) +
                     "; nothing deleted");
    p_.form.messageBox(gbk(refusalText(refusalOf(listed))), gbk("提示"));
    return;
  }
  bool removed = files::removeTree(p_.paths.skinFolder);
  if (!removed) failures::record("restore: cannot delete all of " + p_.paths.skinFolder);
  // Saying the game is as new when packages are left would leave the player
  // with a skin that will not go.
  p_.form.messageBox(gbk(removed ? "英雄联盟变成了新的一样" : refusalText(Refusal::failed)),
                     gbk("提示"));
}

void Installer::bind() {
  p_.form.on(图形按钮_使用皮肤, form::Event::Click, [this] { onUseSkinClicked(); });
  p_.form.on(超级按钮_恢复默认, form::Event::Click, [this] { onRestoreDefaultsClicked(); });
  p_.form.on(透明标签_关闭, form::Event::LeftDown, [this] { onStatusOverlayClosed(); });
}

}  // namespace pimsor
