#include "install/apply.h"

#include <algorithm>

#include "base/event_pump.h"
#include "base/failures.h"
#include "base/files.h"
#include "install/client_zips.h"
#include "install/overlay.h"
#include "install/refusal.h"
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

const char* describe(ListWrite write) {
  return write == ListWrite::unrecognised ? "is not ANSI text; left as it is" : "cannot be written";
}

void removeLogged(const Text& path, const char* what) {
  if (!path.empty() && files::exists(path) && !files::removeFile(path))
    failures::record(Text(what) + ": cannot delete " + path);
}

// A package the game can read. A share that has expired answers with a web
// page, and a file can be damaged on the disk; neither may be listed. The
// check can take seconds (a package of gigabytes), so it runs on the job's
// thread and gives up when the job is cancelled.
zip::Verdict checkPackage(const SkinJob& job, const Text& path, std::vector<Text>* names) {
  return zip::checkFile(path, {deployment::maxInflatedBytes(), &job.cancelled}, names);
}

// The listed skins of other champions whose packages share an entry with
// the new one: the game would load only one of the two.
SkinList overlapping(const SkinJob& job, const SkinChoice& skin, const std::vector<Text>& names) {
  SkinList displaced;
  for (const SkinChoice& other : job.plan.listed) {
    if (other.champion == skin.champion) continue;
    auto theirs = zip::entryNames(job.plan.paths.package(other));
    if (theirs && zip::shareAnEntry(names, *theirs)) displaced.push_back(other);
  }
  return displaced;
}

// A sound package of the one skin 使用皮肤 lists: what it displaces is
// found now, off the GUI thread.
Outcome listable(SkinJob& job, const std::vector<Text>& names) {
  const SkinChoice& skin = job.plan.skins.front();
  job.findings.sound = {skin};
  job.findings.displaced = overlapping(job, skin, names);
  return Outcome::listable;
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
  const Text partial = job.partial(), package = job.package(job.plan.skins.front());
  if (!files::flushToDisk(partial)) {
    failures::record("apply: cannot flush " + partial);
    return Outcome::failed;
  }
  std::vector<Text> names;
  if (const zip::Verdict verdict = checkPackage(job, partial, &names);
      verdict != zip::Verdict::sound) {
    if (verdict == zip::Verdict::cancelled) return Outcome::cancelled;
    failures::record("apply: " + partial + ": " + zip::describe(verdict));
    job.findings.refusal = refusalOf(verdict);
    return Outcome::failed;
  }
  if (!files::renameReplacing(partial, package)) {
    failures::record("apply: cannot rename " + partial + " to " + package);
    return Outcome::failed;
  }
  return listable(job, names);
}

// Whether the package on the disk is sound; a damaged one is deleted, so
// that it is fetched again where there is a share.
bool soundOnDisk(SkinJob& job, const SkinChoice& skin, std::vector<Text>& names) {
  const Text package = job.package(skin);
  if (!files::exists(package)) {
    if (!job.plan.share) failures::record("apply: " + package + " is gone");
    return false;
  }
  const zip::Verdict verdict = checkPackage(job, package, &names);
  if (verdict == zip::Verdict::sound) return true;
  if (job.cancelled) return false;
  // Damaged since it was checked, or left by an older version that listed
  // anything the host answered.
  failures::record("apply: " + package + ": " + zip::describe(verdict) + "; deleted");
  files::removeFile(package);
  return false;
}

// 重新使用: every package still sound is listed again, the others named.
Outcome recheck(SkinJob& job) {
  for (const SkinChoice& skin : job.plan.skins) {
    std::vector<Text> names;
    bool sound = soundOnDisk(job, skin, names);
    if (job.cancelled) return Outcome::cancelled;
    (sound ? job.findings.sound : job.findings.unavailable).push_back(skin);
  }
  return Outcome::listable;
}

// The first step of 使用皮肤: a sound package already on the disk is
// listed at once; otherwise the share is resolved and the download
// started. `installer` is only handed on to the GUI thread: this thread
// reads nothing of it.
Outcome prepare(SkinJob& job, Installer* installer, const std::weak_ptr<SkinJob>& weak) {
  if (!job.plan.share) return recheck(job);
  std::vector<Text> names;
  if (soundOnDisk(job, job.plan.skins.front(), names)) return listable(job, names);
  if (job.cancelled) return Outcome::cancelled;
  ResolvedShare resolved = resolveShareLink(job.plan.share->link, job.plan.share->code,
                                            [&job] { return job.cancelled.load(); });
  if (job.cancelled) return Outcome::cancelled;
  if (!resolved) return Outcome::noAddress;
  files::removeFile(job.partial());
  const net::DownloadStart start = job.downloader.start(resolved.downloadAddress, job.partial(),
                                                        reportsTo(installer, weak), kConnections);
  if (start == net::DownloadStart::began) {
    if (job.cancelled) job.downloader.stop();  // a cancel that came during the start
    return Outcome::began;
  }
  if (job.cancelled) return Outcome::cancelled;
  // An empty file is complete from the start.
  if (start == net::DownloadStart::emptyFile) return complete(job);
  job.findings.refusal = refusalOf(start);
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

void Installer::show(JobStatus status) {
  p_.state.job.status = status;
  ++shown_;
  showJob(p_);
}

void Installer::showRefusal(Refusal refusal) {
  p_.state.job.refusal = refusal;
  show(JobStatus::failed);
}

void Installer::closeAfter(int ms) {
  pump::postAfter(ms, [this, shown = shown_] {
    if (shown_ != shown || p_.state.job.running) return;
    show(JobStatus::none);
  });
}

// Every write of the list goes through here: the record in ini.ini and
// the state follow what the list names. Whatever was written answers an
// update's notice. A failure is logged under `what`, with `consequence`.
ListWrite Installer::writeList(const SkinList& skins, const char* what, const char* consequence) {
  if (const ListWrite written = writeClientZips(clientZips(p_), skins);
      written != ListWrite::written) {
    failures::record(Text(what) + ": " + p_.state.clientZipsPath + " " + describe(written) +
                     consequence);
    return written;
  }
  if (!recordSkins(p_.paths, skins))
    failures::record("apply: cannot record " + joinSkinIds(skins) + " in " + p_.paths.iniFile());
  p_.state.skinsInUse = skins;
  p_.state.updateNotice = {};
  p_.changed(Change::skinsInUse);
  p_.changed(Change::updateNotice);
  return ListWrite::written;
}

// What every end of a job does: the button goes back.
void Installer::forgetJob() {
  job_.reset();
  p_.state.job.running = false;
  p_.form.setChecked(图形按钮_使用皮肤, false);
}

// The overlay stays, saying why, until the player closes it.
void Installer::endFailed(const SkinJob& job, std::optional<Refusal> refusal) {
  removeLogged(job.partial(), "apply");
  const JobPlan& plan = job.plan;
  if (job.findings.refusal == Refusal::unsupported && plan.share)
    unsupportedShares_.emplace(plan.share->link, plan.share->code);
  const Refusal shown = refusal.value_or(job.findings.refusal);
  forgetJob();
  showRefusal(shown);
}

// A cancelled job that ended after its cancel stopped waiting for it.
void Installer::endCancelled(SkinJob& job) {
  job.downloader.wait(kStopWait);
  removeLogged(job.partial(), "cancel");
  forgetJob();
}

void Installer::listPackages(const SkinJob& job) {
  const JobFindings found = job.findings;
  forgetJob();
  JobState& state = p_.state.job;
  state.displaced = found.displaced;
  state.unavailable = found.unavailable;
  state.listedAny = !found.sound.empty();
  if (state.listedAny) {
    SkinList skins = readClientZips(clientZips(p_)).skins;
    for (const SkinChoice& gone : found.displaced) skins = withoutChampion(skins, gone.champion);
    for (const SkinChoice& skin : found.sound) skins = withSkin(skins, skin);
    if (const ListWrite written = writeList(skins); written != ListWrite::written) {
      showRefusal(refusalOf(written));  // the package stays: the next try lists it at once
      return;
    }
  } else if (p_.state.updateNotice.reusable) {
    // Nothing was left to list again: the notice asks for a new choice.
    p_.state.updateNotice.reusable = false;
    p_.changed(Change::updateNotice);
  }
  show(JobStatus::done);
  closeAfter(p_.timing.doneHideMs);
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
  removeLogged(job->partial(), "cancel");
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
      listPackages(*job);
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
  makeBlurredBackdrop(p_);
  p_.state.job = {};
  show(JobStatus::waiting);
}

void Installer::onUseSkinClicked() {
  if (p_.state.job.running) return;
  openOverlay();
  if (!p_.state.previewShown) {
    show(JobStatus::noPicture);
    return;
  }
  const SkinChoice choice = p_.state.selectedSkin;
  if (choice.number == 0) {
    // Only this champion's line goes. A list that could not be written is
    // no success to report.
    const SkinList rest = withoutChampion(readClientZips(clientZips(p_)).skins, choice.champion);
    if (const ListWrite written = writeList(rest); written != ListWrite::written) {
      showRefusal(refusalOf(written));
      return;
    }
    show(JobStatus::defaultRestored);
    closeAfter(p_.timing.statusPauseMs);
    return;
  }
  std::optional<ShareEntry> share = lookUpSkinEntry(p_.state.skinCatalogue, choice);
  if (!share) {
    show(JobStatus::notInCatalogue);  // until the ×: a refusal read in passing is not read
    return;
  }
  if (unsupportedShares_.count({share->link, share->code})) {
    showRefusal(Refusal::unsupported);
    return;
  }
  // The list names the package only once it is complete and sound, so the
  // game never loads a missing, partial or broken file.
  startJob({{choice}, share, readClientZips(clientZips(p_)).skins, p_.paths});
}

void Installer::reapply(const SkinList& skins) {
  if (p_.state.job.running || skins.empty()) return;
  openOverlay();
  startJob({skins, std::nullopt, {}, p_.paths});
}

void Installer::startJob(JobPlan plan) {
  ensureMarkerFile(p_.paths);
  job_ = std::make_shared<SkinJob>(std::move(plan));
  p_.state.job.running = true;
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
  removeLogged(job->partial(), "cancel");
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
  p_.state.job.received = received;
  p_.state.job.total = total;
  if (report == DownloadReport::started) {
    p_.form.setChecked(图形按钮_使用皮肤, false);
    show(JobStatus::downloading);
    return;
  }
  if (!final) {
    p_.state.job.retrying = job->downloader.retrying();
    if (p_.state.job.status == JobStatus::downloading) showJob(p_);
    return;
  }
  p_.state.job.retrying = false;
  // The download ended; its last thread is joined (it has reported
  // already, so this is a matter of moments).
  job->downloader.wait(kStopWait);
  if (report == DownloadReport::finished)
    finish(*job);  // the overlay keeps its text while the package is checked
  else if (report == DownloadReport::failed)
    endFailed(*job, Refusal::network);  // a part failed every try
  else
    endCancelled(*job);
}

// A × that stops a job says so for a moment, so the player knows nothing
// was installed; any other × just closes. A job that does not end at once
// (under Wine a request already waiting runs on to its time-out) ends by
// itself, and 使用皮肤 works meanwhile.
void Installer::onStatusOverlayClosed() {
  if (!p_.state.job.running) {
    show(JobStatus::none);
    return;
  }
  if (!endJob(kCancelWait)) {
    leaving_.push_back(job_);
    forgetJob();
  }
  show(JobStatus::cancelled);
  closeAfter(p_.timing.cancelledHideMs);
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
    show(JobStatus::none);
  }
  // The packages go only once the list no longer names them: a list that
  // cannot be replaced (the game holds it, it is read-only) would
  // otherwise send the game to files that are gone.
  if (const ListWrite listed = writeList({}, "restore", "; nothing deleted");
      listed != ListWrite::written) {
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
