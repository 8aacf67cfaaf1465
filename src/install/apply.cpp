#include "install/apply.h"

#include <algorithm>

#include "base/event_pump.h"
#include "base/failures.h"
#include "base/files.h"
#include "install/client_zips.h"
#include "install/ini_record.h"
#include "install/overlay.h"
#include "install/record.h"
#include "install/refusal.h"
#include "install/restore.h"
#include "install/zip_check.h"
#include "net/deployment.h"
#include "net/share_resolver.h"
#include "remote/hash.h"

namespace pimsor {

using namespace design;

namespace {

constexpr int kConnections = 12;

using Outcome = Installer::Outcome;

ClientZipsFile clientZips(const Program& p) {
  return {p.state.clientZipsPath, p.paths.skinFolder};
}

const char* describe(ListWrite write) {
  switch (write) {
    case ListWrite::unrecognised:
      return "is not ANSI text; left as it is";
    case ListWrite::unreadable:
      return "cannot be read; left as it is";
    case ListWrite::changing:
      return "kept changing while it was written; left as it is";
    case ListWrite::notBackedUp:
      return "could not be backed up; left as it is";
    case ListWrite::written:
    case ListWrite::notWritable:
      break;
  }
  return "cannot be written";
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

// Adds a package of the skin folder to the record, with the size and
// digest of `bytes` (the package, or the partial file about to take its
// name), so that it is the program's from now on.
bool recordPackage(const SkinJob& job, const Text& package, const Text& bytes) {
  const Text& folder = job.plan.paths.skinFolder;
  std::optional<Record> record = loadRecord(localDisk(), folder);
  std::error_code ec;
  const auto size = std::filesystem::file_size(files::toNative(bytes), ec);
  const Text name = package.substr(folder.size() + 1);
  if (record && !ec) {
    record->addPackage({name, static_cast<int64_t>(size), remote::fileSha256Hex(bytes)});
    if (saveRecord(localDisk(), folder, *record)) return true;
  }
  failures::record("apply: cannot record " + package + " in " + recordFile(folder));
  return false;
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
  // Recorded before it takes its name: only a recorded package's line is
  // the program's to change, and a restore deletes only what is recorded.
  if (!recordPackage(job, package, partial)) return Outcome::failed;
  if (!files::renameReplacing(partial, package)) {
    failures::record("apply: cannot rename " + partial + " to " + package);
    return Outcome::failed;
  }
  return listable(job, names);
}

// What the skin folder holds under a skin's package name.
enum class OnDisk {
  sound,    // recorded now if it was not: the player chose it for this skin
  absent,   // fetched where there is a share; a damaged download went
  refused,  // the player's own file, unsound: never deleted, never replaced
};

OnDisk packageOnDisk(SkinJob& job, const SkinChoice& skin, std::vector<Text>& names) {
  const Text package = job.package(skin);
  if (!files::exists(package)) {
    if (!job.plan.share) failures::record("apply: " + package + " is gone");
    return OnDisk::absent;
  }
  const zip::Verdict verdict = checkPackage(job, package, &names);
  if (job.cancelled) return OnDisk::absent;
  const std::optional<Record> record = loadRecord(localDisk(), job.plan.paths.skinFolder);
  const bool ours = record && record->owns(packageName(skin));
  if (verdict == zip::Verdict::sound)
    return ours || recordPackage(job, package, package) ? OnDisk::sound : OnDisk::refused;
  if (!ours) {
    failures::record("apply: " + package + ": " + zip::describe(verdict) +
                     "; not downloaded by this program, left as it is");
    job.findings.refusal = refusalOf(verdict);
    return OnDisk::refused;
  }
  // Damaged since it was checked, or left by an older version that listed
  // anything the host answered.
  failures::record("apply: " + package + ": " + zip::describe(verdict) + "; deleted");
  files::removeFile(package);
  return OnDisk::absent;
}

// 重新使用: every package still sound is listed again, the others named.
Outcome recheck(SkinJob& job) {
  for (const SkinChoice& skin : job.plan.skins) {
    std::vector<Text> names;
    bool sound = packageOnDisk(job, skin, names) == OnDisk::sound;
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
  const OnDisk present = packageOnDisk(job, job.plan.skins.front(), names);
  if (present == OnDisk::sound) return listable(job, names);
  if (job.cancelled) return Outcome::cancelled;
  if (present == OnDisk::refused) return Outcome::failed;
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
// update's notice.
ListWrite Installer::writeList(const SkinChange& change) {
  SkinList skins;
  if (const ListWrite written = writeClientZips(localDisk(), clientZips(p_), change, &skins);
      written != ListWrite::written) {
    failures::record("apply: " + p_.state.clientZipsPath + " " + describe(written));
    return written;
  }
  if (!writeIniRecord(p_.paths, skins))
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
    auto change = [&found](SkinList skins) {
      for (const SkinChoice& gone : found.displaced) skins = withoutChampion(skins, gone.champion);
      for (const SkinChoice& skin : found.sound) skins = withSkin(skins, skin);
      return skins;
    };
    if (const ListWrite written = writeList(change); written != ListWrite::written) {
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
    auto change = [&choice](const SkinList& skins) {
      return withoutChampion(skins, choice.champion);
    };
    if (const ListWrite written = writeList(change); written != ListWrite::written) {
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
  startJob({{choice}, share, skinsInList(localDisk(), clientZips(p_)), p_.paths});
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
  // Every recorded list loses the program's lines before anything goes:
  // a list still naming a package would send the game to a missing file.
  const RestoreResult result = restoreDefaults(localDisk(), p_.paths, p_.state.clientZipsPath);
  if (result.current != ListWrite::written) {
    p_.form.messageBox(gbk(refusalText(refusalOf(result.current))), gbk("提示"));
    return;
  }
  p_.state.skinsInUse = {};
  p_.state.updateNotice = {};
  p_.changed(Change::skinsInUse);
  p_.changed(Change::updateNotice);
  p_.form.messageBox(restoreMessage(result, p_.paths), gbk("提示"));
}

void Installer::bind() {
  p_.form.on(图形按钮_使用皮肤, form::Event::Click, [this] { onUseSkinClicked(); });
  p_.form.on(超级按钮_恢复默认, form::Event::Click, [this] { onRestoreDefaultsClicked(); });
  p_.form.on(透明标签_关闭, form::Event::LeftDown, [this] { onStatusOverlayClosed(); });
}

}  // namespace pimsor
