#include "model/model.h"

#include <atomic>
#include <thread>

#include "base/failures.h"
#include "base/files.h"
#include "install/client_zips.h"
#include "install/ini_record.h"
#include "install/restore.h"
#include "model/job_runner.h"

namespace pimsor {

// The check behind the notice of skins an update undid: a package of
// gigabytes takes seconds, so it runs on a thread of its own and the
// notice comes when it is done.
class ReuseCheck {
 public:
  explicit ReuseCheck(Model& m) : m_(m) {}
  // Gives up a check under way and waits for its thread.
  ~ReuseCheck() {
    *alive_ = false;
    cancelled_ = true;
    if (thread_.joinable()) thread_.join();
  }
  ReuseCheck(const ReuseCheck&) = delete;
  ReuseCheck& operator=(const ReuseCheck&) = delete;

  // The recorded skins the list no longer names.
  SkinList lostSkins() const {
    SkinList lost = readIniRecord(m_.paths);
    std::erase_if(lost, [&](const SkinChoice& s) {
      const SkinChoice* listed = skinOf(m_.state.skinsInUse, s.champion);
      return listed && *listed == s;
    });
    return lost;
  }

  void start() {
    if (thread_.joinable()) return;  // once a run
    const SkinList lost = lostSkins();
    if (lost.empty()) return;
    std::vector<Text> packages;
    for (const SkinChoice& s : lost) packages.push_back(m_.paths.package(s));
    auto check = [this, packages, lost, alive = alive_] {
      bool anySound = false;
      try {
        for (const Text& package : packages) {
          if (cancelled_) break;
          anySound = anySound ||
                     (files::exists(package) &&
                      m_.ports.checkPackage(package, &cancelled_, nullptr) == zip::Verdict::sound);
        }
      } catch (...) {
      }
      m_.ports.post([this, lost, anySound, alive] {
        if (!*alive) return;
        // The player may have applied a skin meanwhile.
        if (lostSkins() != lost) return;
        m_.state.updateNotice = {lost, anySound};
        m_.changed(Change::updateNotice);
      });
    };
    try {
      thread_ = std::thread(check);
    } catch (...) {
      failures::record("start: cannot start a thread");
    }
  }

 private:
  Model& m_;
  std::atomic<bool> cancelled_{false};
  // Cleared on the GUI thread before the object goes: an outcome posted
  // after that is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::thread thread_;
};

Model::Model(Ports ports)
    : ports(std::move(ports)),
      runner_(std::make_unique<JobRunner>(*this)),
      reuseCheck_(std::make_unique<ReuseCheck>(*this)) {}

Model::~Model() {
  reuseCheck_.reset();
  runner_.reset();
}

void Model::use() {
  runner_->use();
}
void Model::cancel() {
  runner_->cancel();
}

void Model::restore() {
  if (question_) return;
  // One stray click must not cost the player every package.
  ask({gbk("将删除 ") + paths.skinFolder +
           gbk(" 里下载的全部皮肤包，并让客户端恢复默认文件。确定吗？"),
       gbk("提示")});
}

void Model::answer(bool yes) {
  if (!question_) return;
  question_.reset();
  if (yes) runner_->restore();
}

void Model::reuse() {
  if (state.updateNotice.reusable) reapply(state.updateNotice.lost);
}

void Model::reapply(const SkinList& skins) {
  runner_->reapply(skins);
}

void Model::readSkinsInUse() {
  adoptOlderPackages(*ports.disk, paths, state.clientZipsPath, readIniRecord(paths));
  state.skinsInUse = skinsInList(*ports.disk, {state.clientZipsPath, paths.skinFolder});
  changed(Change::skinsInUse);
}

void Model::checkLostSkins() {
  reuseCheck_->start();
}

bool Model::endJob(std::chrono::milliseconds limit) {
  return runner_->endJob(limit);
}
bool Model::busy() const {
  return runner_->busy();
}
bool Model::downloading() const {
  return runner_->downloading();
}

std::optional<Box> Model::takeMessage() {
  if (messages_.empty()) return std::nullopt;
  Box next = std::move(messages_.front());
  messages_.pop_front();
  return next;
}

void Model::tell(Box message) {
  messages_.push_back(std::move(message));
  changed(Change::message);
}

void Model::ask(Box question) {
  question_ = std::move(question);
  changed(Change::question);
}

}  // namespace pimsor
