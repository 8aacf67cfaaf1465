#include "model/job_runner.h"

#include <algorithm>

#include "base/failures.h"
#include "base/files.h"
#include "install/client_zips.h"
#include "install/ini_record.h"
#include "install/record.h"
#include "install/refusal.h"
#include "install/restore.h"
#include "install/zip_check.h"
#include "remote/hash.h"

namespace pimsor {

namespace {

constexpr int kConnections = 12;

using Outcome = JobRunner::Outcome;

ClientZipsFile clientZips(const Model& m) {
  return {m.state.clientZipsPath, m.paths.skinFolder};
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
  return job.ports.checkPackage(path, &job.cancelled, names);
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
net::ProgressCallback reportsTo(JobRunner* runner, std::weak_ptr<SkinJob> weak,
                                const std::function<void(std::function<void()>)>& post) {
  auto latest = std::make_shared<LatestProgress>();
  return [runner, weak, latest, post](net::DownloadReport what, int64_t received, int64_t total) {
    if (what == net::DownloadReport::progress) {
      latest->received = received;
      latest->total = total;
      if (latest->waiting.exchange(true)) return;
      post([runner, weak, latest] {
        latest->waiting = false;
        runner->onDownloadProgress(weak, net::DownloadReport::progress, latest->received,
                                   latest->total);
      });
      return;
    }
    post([runner, weak, what, received, total] {
      runner->onDownloadProgress(weak, what, received, total);
    });
  };
}

// Adds a package of the skin folder to the record, with the size and
// digest of `bytes` (the package, or the partial file about to take its
// name), so that it is the program's from now on.
bool recordPackage(const SkinJob& job, const Text& package, const Text& bytes) {
  const Text& folder = job.plan.paths.skinFolder;
  std::optional<Record> record = loadRecord(*job.ports.disk, folder);
  std::error_code ec;
  const auto size = std::filesystem::file_size(files::toNative(bytes), ec);
  const Text name = package.substr(folder.size() + 1);
  if (record && !ec) {
    record->addPackage({name, static_cast<int64_t>(size), remote::fileSha256Hex(bytes)});
    if (saveRecord(*job.ports.disk, folder, *record)) return true;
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
  const std::optional<Record> record = loadRecord(*job.ports.disk, job.plan.paths.skinFolder);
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
// started. `runner` is only handed on to the GUI thread: this thread
// reads nothing of it.
Outcome prepare(SkinJob& job, JobRunner* runner, const std::weak_ptr<SkinJob>& weak) {
  if (!job.plan.share) return recheck(job);
  std::vector<Text> names;
  const OnDisk present = packageOnDisk(job, job.plan.skins.front(), names);
  if (present == OnDisk::sound) return listable(job, names);
  if (job.cancelled) return Outcome::cancelled;
  if (present == OnDisk::refused) return Outcome::failed;
  ResolvedShare resolved = job.ports.resolve(job.plan.share->link, job.plan.share->code,
                                             [&job] { return job.cancelled.load(); });
  if (job.cancelled) return Outcome::cancelled;
  if (!resolved) return Outcome::noAddress;
  files::removeFile(job.partial());
  const net::DownloadStart start =
      job.downloader->start(resolved.downloadAddress, job.partial(),
                            reportsTo(runner, weak, job.ports.post), kConnections);
  if (start == net::DownloadStart::began) {
    if (job.cancelled) job.downloader->stop();  // a cancel that came during the start
    return Outcome::began;
  }
  if (job.cancelled) return Outcome::cancelled;
  // An empty file is complete from the start.
  if (start == net::DownloadStart::emptyFile) return complete(job);
  job.findings.refusal = refusalOf(start);
  if (start == net::DownloadStart::aboveFreeSpace)
    job.findings.shortfall = job.downloader->spaceShortfall();
  return Outcome::failed;
}

// Runs `step` on the job's thread and posts its outcome; nothing escapes
// the thread.
void runStep(JobRunner* runner, const std::shared_ptr<SkinJob>& job,
             std::function<Outcome(SkinJob&)> step) {
  std::weak_ptr<SkinJob> weak = job;
  SkinJob* raw = job.get();
  job->run([runner, weak, raw, step = std::move(step)] {
    Outcome outcome = Outcome::failed;
    try {
      outcome = step(*raw);
    } catch (...) {
    }
    raw->ports.post([runner, weak, outcome] { runner->onStepDone(weak, outcome); });
  });
}

}  // namespace

void JobRunner::show(JobStatus status) {
  m_.state.job.status = status;
  ++shown_;
  m_.changed(Change::job);
}

void JobRunner::showRefusal(Refusal refusal) {
  m_.state.job.refusal = refusal;
  show(JobStatus::failed);
}

void JobRunner::closeAfter(int ms) {
  m_.ports.postAfter(ms, [this, shown = shown_] {
    if (shown_ != shown || busy()) return;
    show(JobStatus::none);
  });
}

// Every write of the list goes through here: the record in ini.ini and
// the state follow what the list names. Whatever was written answers an
// update's notice.
ListWrite JobRunner::writeList(const SkinChange& change) {
  SkinList skins;
  if (const ListWrite written = writeClientZips(*m_.ports.disk, clientZips(m_), change, &skins);
      written != ListWrite::written) {
    failures::record("apply: " + m_.state.clientZipsPath + " " + describe(written));
    return written;
  }
  if (!writeIniRecord(m_.paths, skins))
    failures::record("apply: cannot record " + joinSkinIds(skins) + " in " + m_.paths.iniFile());
  m_.state.skinsInUse = skins;
  m_.state.updateNotice = {};
  m_.changed(Change::skinsInUse);
  m_.changed(Change::updateNotice);
  return ListWrite::written;
}

// What every end of a job does: the button goes back.
void JobRunner::forgetJob() {
  job_.reset();
  m_.changed(Change::job);
}

// The overlay stays, saying why, until the player closes it.
void JobRunner::endFailed(const SkinJob& job, std::optional<Refusal> refusal) {
  removeLogged(job.partial(), "apply");
  const JobPlan& plan = job.plan;
  if (job.findings.refusal == Refusal::unsupported && plan.share)
    unsupportedShares_.emplace(plan.share->link, plan.share->code);
  const Refusal shown = refusal.value_or(job.findings.refusal);
  m_.state.job.space = shown == Refusal::noSpace
                           ? SpaceShortfall{driveLetter(plan.paths.skinFolder), job.findings.shortfall}
                           : SpaceShortfall{};
  forgetJob();
  showRefusal(shown);
}

// A cancelled job that ended after its cancel stopped waiting for it.
void JobRunner::endCancelled(SkinJob& job) {
  job.downloader->wait(kStopWait);
  removeLogged(job.partial(), "cancel");
  forgetJob();
}

void JobRunner::listPackages(const SkinJob& job) {
  const JobFindings found = job.findings;
  forgetJob();
  JobState& state = m_.state.job;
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
  } else if (m_.state.updateNotice.reusable) {
    // Nothing was left to list again: the notice asks for a new choice.
    m_.state.updateNotice.reusable = false;
    m_.changed(Change::updateNotice);
  }
  show(JobStatus::done);
  closeAfter(m_.timing.doneHideMs);
}

void JobRunner::finish(SkinJob& job) {
  try {
    runStep(this, job_, complete);
  } catch (...) {
    failures::record("apply: cannot start a thread");
    endFailed(job);
  }
}

bool JobRunner::leaving(const std::shared_ptr<SkinJob>& job) const {
  return std::find(leaving_.begin(), leaving_.end(), job) != leaving_.end();
}

void JobRunner::endLeaving(const std::shared_ptr<SkinJob>& job) {
  job->joinStep();
  job->downloader->wait(kStopWait);
  removeLogged(job->partial(), "cancel");
  leaving_.erase(std::find(leaving_.begin(), leaving_.end(), job));
}

bool JobRunner::downloading() const {
  if (job_ && job_->downloader->busy()) return true;
  return std::any_of(leaving_.begin(), leaving_.end(),
                     [](const auto& job) { return job->downloader->busy(); });
}

void JobRunner::onStepDone(const std::weak_ptr<SkinJob>& weak, Outcome outcome) {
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
      m_.tell({gbk("失败"), ""});
      endFailed(*job);
      return;
    default:
      endFailed(*job);
      return;
  }
}

// The overlay over a frosted picture of the window, saying "请稍等".
void JobRunner::openOverlay() {
  m_.state.job = {};
  m_.changed(Change::overlayOpened);
  show(JobStatus::waiting);
}

void JobRunner::use() {
  if (busy()) return;
  openOverlay();
  if (!m_.state.previewShown()) {
    show(JobStatus::noPicture);
    return;
  }
  const SkinChoice choice = m_.state.selectedSkin;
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
    closeAfter(m_.timing.statusPauseMs);
    return;
  }
  std::optional<ShareEntry> share = lookUpSkinEntry(m_.state.skinCatalogue, choice);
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
  // What the list names was read by its last write: no other read here.
  startJob({{choice}, share, m_.state.skinsInUse, m_.paths});
}

void JobRunner::reapply(const SkinList& skins) {
  if (busy() || skins.empty()) return;
  openOverlay();
  startJob({skins, std::nullopt, {}, m_.paths});
}

void JobRunner::startJob(JobPlan plan) {
  ensureMarkerFile(m_.paths);
  job_ = std::make_shared<SkinJob>(std::move(plan), m_.ports);
  try {
    std::weak_ptr<SkinJob> weak = job_;
    runStep(this, job_, [this, weak](SkinJob& job) { return prepare(job, this, weak); });
  } catch (...) {
    failures::record("apply: cannot start a thread");
    endFailed(*job_);
  }
}

bool JobRunner::endJob(std::chrono::milliseconds limit) {
  auto job = job_;
  if (!job) return true;
  auto deadline = std::chrono::steady_clock::now() + limit;
  job->cancelled = true;
  job->downloader->stop();
  if (!job->waitStep(limit)) return false;
  job->downloader->stop();  // in case the start came after the first
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (!job->downloader->wait(std::max(left, std::chrono::milliseconds(0)))) return false;
  job->joinStep();
  removeLogged(job->partial(), "cancel");
  forgetJob();
  return true;
}

void JobRunner::onDownloadProgress(const std::weak_ptr<SkinJob>& weak, net::DownloadReport report,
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
  m_.state.job.received = received;
  m_.state.job.total = total;
  if (report == DownloadReport::started) {
    show(JobStatus::downloading);
    return;
  }
  if (!final) {
    m_.state.job.retrying = job->downloader->retrying();
    if (m_.state.job.status == JobStatus::downloading) m_.changed(Change::job);
    return;
  }
  m_.state.job.retrying = false;
  // The download ended; its last thread is joined (it has reported
  // already, so this is a matter of moments).
  job->downloader->wait(kStopWait);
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
void JobRunner::cancel() {
  if (!busy()) {
    show(JobStatus::none);
    return;
  }
  if (!endJob(kCancelWait)) {
    leaving_.push_back(job_);
    forgetJob();
  }
  show(JobStatus::cancelled);
  closeAfter(m_.timing.cancelledHideMs);
}

// Every package goes, and a download under way with them: the player
// said yes to that.
void JobRunner::restore() {
  // A download under way would bring its package back after the restore.
  if (job_) {
    if (!endJob(kStopWait)) failures::record("restore: the download did not stop within 5 s");
    show(JobStatus::none);
  }
  // Every recorded list loses the program's lines before anything goes:
  // a list still naming a package would send the game to a missing file.
  const RestoreResult result = restoreDefaults(*m_.ports.disk, m_.paths, m_.state.clientZipsPath);
  if (result.current != ListWrite::written) {
    m_.tell({gbk(refusalText(refusalOf(result.current))), gbk("提示")});
    return;
  }
  m_.state.skinsInUse = {};
  m_.state.updateNotice = {};
  m_.changed(Change::skinsInUse);
  m_.changed(Change::updateNotice);
  m_.tell({restoreMessage(result, m_.paths), gbk("提示")});
}

}  // namespace pimsor
