#pragma once
// One job of the installer, from the click to its end: what it lists, what
// it found, and the thread its long steps run on.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "model/model.h"
#include "model/ports.h"

namespace pimsor {

// What a job is asked to do, fixed when it starts, so that a later change
// of the selected skin cannot redirect its reports.
struct JobPlan {
  // 使用皮肤: the selected skin; 重新使用: every skin an update undid.
  SkinList skins;
  // For one skin: where its package is fetched from when the skin folder
  // lacks a sound one. None: nothing is downloaded.
  std::optional<ShareEntry> share;
  // The skins the list named when the job started: a new package that
  // shares an entry with one of another champion replaces it.
  SkinList listed;
  Paths paths;
};

// What the job's thread found, read on the GUI thread once its step is
// joined.
struct JobFindings {
  SkinList sound;                     // packages to list
  SkinList unavailable;               // packages gone or damaged, left out
  SkinList displaced;                 // listed skins that the new package overlaps
  Refusal refusal = Refusal::failed;  // why it failed, where it did
  int64_t shortfall = 0;              // noSpace: the bytes the drive lacked
};

// The job's long steps run on its own thread, one after another: checking
// a package already on the disk, resolving the share and probing the file,
// and, once the downloader's workers have brought every byte, checking the
// package. The window stays responsive and the × works meanwhile.
class SkinJob {
 public:
  SkinJob(JobPlan plan, const Ports& ports);
  // Cancels, and joins the job's thread before anything it uses goes.
  ~SkinJob();
  SkinJob(const SkinJob&) = delete;
  SkinJob& operator=(const SkinJob&) = delete;

  // Runs `step` on the job's thread, once the previous step has ended;
  // throws when no thread can be started.
  void run(std::function<void()> step);
  // Waits at most `limit` for the step under way to end.
  bool waitStep(std::chrono::milliseconds limit);
  void joinStep();

  // The package of the skin 使用皮肤 fetches, and where its bytes arrive
  // until it is complete.
  Text package(const SkinChoice& skin) const;
  Text partial() const;

  const JobPlan plan;
  const Ports& ports;
  // The job's own: a cancelled job that is still ending holds nothing the
  // next one needs.
  const std::unique_ptr<DownloadPort> downloader;
  std::atomic<bool> cancelled{false};
  JobFindings findings;  // written by the job's thread

 private:
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool running_ = false;
};

}  // namespace pimsor
