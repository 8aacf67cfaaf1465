/*
 * A job's steps run one at a time on one thread. run joins the previous step before it starts the
 * next. waitStep waits on running_, which the step's thread clears under the lock.
 */
#include "model/skin_job.h"

namespace pimsor {

SkinJob::SkinJob(JobPlan plan, const Ports& ports)
    : plan(std::move(plan)), ports(ports), downloader(ports.downloader()) {}

SkinJob::~SkinJob() {
  cancelled = true;
  if (!thread_.joinable()) return;
  downloader->stop();  // a probe under way; a start after this sees `cancelled`
  thread_.join();
}

Text SkinJob::package(const SkinChoice& skin) const {
  return plan.paths.package(skin);
}

Text SkinJob::partial() const {
  // Only a one-skin plan downloads, so a plan with several skins has no partial file.
  return plan.skins.size() == 1 ? package(plan.skins.front()) + ".part" : Text();
}

void SkinJob::run(std::function<void()> step) {
  // Assigning to a std::thread that can still be joined calls std::terminate, so the old step is
  // joined first.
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
    // Without this, waitStep would wait its whole limit for a step that never started.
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

}  // namespace pimsor
