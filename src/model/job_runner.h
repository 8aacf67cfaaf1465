#pragma once
// Applying the selected skin, listing skins again and restoring the
// client's defaults.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "install/client_zips.h"
#include "model/model.h"
#include "model/skin_job.h"

namespace pimsor {

// The model's job: owns it (and so its downloader), runs 使用皮肤,
// 删除所有文件 and the overlay's ×, and lists skins again for 重新使用.
// One job runs at a time. What it finds goes to the model's state: the
// job's status, and after every write of the client's list the skins it
// names, which ini.ini records.
class JobRunner {
 public:
  explicit JobRunner(Model& m) : m_(m) {}
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  void use();
  void cancel();
  void restore();  // once the player said yes
  void reapply(const SkinList& skins);
  bool endJob(std::chrono::milliseconds limit);
  bool busy() const { return bool(job_); }
  bool downloading() const;

  // What the job's thread hands back, on the GUI thread.
  enum class Outcome { began, listable, noAddress, failed, cancelled };
  void onStepDone(const std::weak_ptr<SkinJob>& job, Outcome outcome);
  // A downloader report, on the GUI thread; reports of a job that is no
  // longer the runner's are dropped.
  void onDownloadProgress(const std::weak_ptr<SkinJob>& job, net::DownloadReport report,
                          int64_t received, int64_t total);

 private:
  void openOverlay();
  void startJob(JobPlan plan);
  void finish(SkinJob& job);  // checks the complete package off the GUI thread
  void listPackages(const SkinJob& job);
  // `refusal`: what the player reads, when not the job's own finding.
  void endFailed(const SkinJob& job, std::optional<Refusal> refusal = {});
  void endCancelled(SkinJob& job);
  void forgetJob();
  // A cancelled job that outlived the ×'s wait ends by itself; then its
  // partial file goes.
  bool leaving(const std::shared_ptr<SkinJob>& job) const;
  void endLeaving(const std::shared_ptr<SkinJob>& job);
  ListWrite writeList(const SkinChange& change);
  void show(JobStatus status);
  void showRefusal(Refusal refusal);
  // Closes the overlay after `ms`, unless it has shown something else since.
  void closeAfter(int ms);

  Model& m_;
  // Shares (link, code) whose package this run found in a format the game
  // cannot read: asking again would only bring the same package.
  std::set<std::pair<Text, Text>> unsupportedShares_;
  std::shared_ptr<SkinJob> job_;
  std::vector<std::shared_ptr<SkinJob>> leaving_;
  unsigned shown_ = 0;  // counts what the overlay has shown
};

}  // namespace pimsor
