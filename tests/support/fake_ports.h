#pragma once
// The model's ports in memory: a share service, a host and a package check
// that answer as a row of a table says, the real disk with the faults of
// FaultyDisk, and a GUI thread that is the test's own, with a clock that
// moves only when the test says so.
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "model/ports.h"
#include "support/faulty_disk.h"

namespace pimsor::test {

// What a package holds tells the fake check its verdict: "sound:<entry>"
// is sound with that one entry; "<html>…" or nothing is no archive; "cut…" is cut
// short; "method…" uses a compression the game cannot read; "huge…"
// inflates beyond the limit; anything else has bad data.
inline Bytes soundPackage(const Text& entry) {
  return "sound:" + entry;
}

inline zip::Verdict fakeVerdict(const Text& path, std::vector<Text>* names) {
  if (!files::exists(path)) return zip::Verdict::unreadable;
  const Bytes bytes = files::readAll(path);
  if (bytes.empty()) return zip::Verdict::notAnArchive;
  if (bytes.starts_with("sound:")) {
    if (names) *names = {bytes.substr(6)};
    return zip::Verdict::sound;
  }
  if (bytes.starts_with("<html")) return zip::Verdict::notAnArchive;
  if (bytes.starts_with("cut")) return zip::Verdict::cutShort;
  if (bytes.starts_with("method")) return zip::Verdict::unsupported;
  if (bytes.starts_with("huge")) return zip::Verdict::tooLarge;
  return zip::Verdict::badData;
}

struct FakeWorld {
  // The share service.
  enum class Resolve { address, noAddress, hangs };
  Resolve resolve = Resolve::address;
  std::atomic<int> resolves{0};

  // The host: how the start goes, and for one that began, how it ends.
  enum class End { finished, failed, hangs };
  net::DownloadStart start = net::DownloadStart::began;
  End end = End::finished;
  Bytes bytes = soundPackage("DATA/skin.dds");  // what a finished download leaves
  int64_t shortfall = 497152;                    // what the drive lacks, for aboveFreeSpace
  std::atomic<int> downloads{0};

  FaultyDisk disk;

  Ports ports();

  // The GUI thread: runs what was posted, in order, until nothing is left.
  void runPosted() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard guard(lock_);
        if (posted_.empty()) return;
        task = std::move(posted_.front());
        posted_.pop_front();
      }
      task();
    }
  }
  // Moves the clock on, running the pauses that end meanwhile.
  void advance(int ms) {
    now_ += ms;
    for (;;) {
      runPosted();
      auto due = timers_.begin();
      if (due == timers_.end() || due->first > now_) return;
      auto task = std::move(due->second);
      timers_.erase(due);
      task();
    }
  }
  // Runs the GUI thread until `done` holds; the job's own threads run
  // meanwhile. False after ten seconds.
  template <typename P>
  bool until(P done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      runPosted();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  std::mutex lock_;
  std::deque<std::function<void()>> posted_;
  int64_t now_ = 0;
  std::multimap<int64_t, std::function<void()>> timers_;
};

class FakeDownloader final : public DownloadPort {
 public:
  explicit FakeDownloader(FakeWorld& world) : world_(world) {}
  net::DownloadStart start(const Text&, const Text& filePath, net::ProgressCallback report,
                           int32_t) override {
    ++world_.downloads;
    if (world_.start == net::DownloadStart::emptyFile) files::writeAll(filePath, "");
    if (world_.start != net::DownloadStart::began) return world_.start;
    const auto size = static_cast<int64_t>(world_.bytes.size());
    files::writeAll(filePath, "");
    report(net::DownloadReport::started, 0, size);
    switch (world_.end) {
      case FakeWorld::End::finished:
        files::writeAll(filePath, world_.bytes);
        report(net::DownloadReport::progress, size, size);
        report(net::DownloadReport::finished, size, size);
        break;
      case FakeWorld::End::failed:
        report(net::DownloadReport::failed, 0, size);
        break;
      case FakeWorld::End::hangs: {
        std::lock_guard guard(lock_);
        hanging_ = std::move(report);
        hanging_(net::DownloadReport::progress, 1, size);
        break;
      }
    }
    return net::DownloadStart::began;
  }
  void stop() override {
    std::lock_guard guard(lock_);
    if (!hanging_) return;
    hanging_(net::DownloadReport::stopped, 1, 2);
    hanging_ = nullptr;
  }
  bool wait(std::chrono::milliseconds) override { return !busy(); }
  bool busy() const override {
    std::lock_guard guard(lock_);
    return bool(hanging_);
  }
  bool retrying() const override { return false; }
  int64_t spaceShortfall() const override {
    return world_.start == net::DownloadStart::aboveFreeSpace ? world_.shortfall : 0;
  }

 private:
  FakeWorld& world_;
  mutable std::mutex lock_;
  net::ProgressCallback hanging_;
};

inline Ports FakeWorld::ports() {
  Ports ports;
  ports.resolve = [this](const Text&, const Text&, const std::function<bool()>& abandoned) {
    ++resolves;
    ResolvedShare share;
    switch (resolve) {
      case Resolve::address:
        share.downloadAddress = "http://host/files/package.zip";
        break;
      case Resolve::noAddress:
        share.failure = ShareFailure::noAddress;
        break;
      case Resolve::hangs:
        while (!abandoned()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        share.failure = ShareFailure::abandoned;
        break;
    }
    return share;
  };
  ports.downloader = [this] { return std::make_unique<FakeDownloader>(*this); };
  ports.checkPackage = [](const Text& path, const std::atomic<bool>*, std::vector<Text>* names) {
    return fakeVerdict(path, names);
  };
  ports.disk = &disk;
  ports.post = [this](std::function<void()> task) {
    std::lock_guard guard(lock_);
    posted_.push_back(std::move(task));
  };
  ports.postAfter = [this](int ms, std::function<void()> task) {
    timers_.emplace(now_ + ms, std::move(task));
  };
  return ports;
}

}  // namespace pimsor::test
