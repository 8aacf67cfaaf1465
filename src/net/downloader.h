#pragma once
// Multi-connection file download: the probe asks for the first 64 KiB and
// learns the file's size; its connection brings them, and a pool of workers
// fetches the rest in parts, one ranged request each. Every worker reads
// into a buffer of its own; the bytes of a read that nobody has written yet
// are claimed under the job's lock, copied into the file outside it and
// counted once written (DownloadLedger keeps that account). Once no part is
// left, idle workers relieve the parts in flight where their rates say that
// ends them sooner, or race a holder that falls silent or slows down. A
// server without ranges, or without a total, serves the file whole over the
// probe's connection; a 200 with the whole file to a later range is taken
// the same way, and a 206 shorter than asked is used and its rest asked
// next. Progress, the end and failures reach the owner through one
// callback.
//
// Callback contract, progressCallback(report, received, total): see
// DownloadReport. started, paused, resumed and progress arrive while the
// job's lock is held, so they are serialised with each other, and started
// comes before any progress. An owner must therefore hand them to its GUI
// thread without waiting for it (for example with pump::post): a callback
// that waits for a thread which is itself inside pause, resume or stop
// deadlocks.
//
// Exactly one of finished, failed and stopped ends every job that began,
// and nothing is reported after it. It comes without the lock, once the
// file is closed: finished as soon as every byte is written, the others
// once every worker has ended. So the owner may rename or delete the file
// inside it. A worker still reading when the file was complete (a holder
// that a racer overtook, a racer that lost) writes nothing more; every
// worker is joined by wait() (or the next start, or the destructor).
//
// A part's request that ends before the part does (no answer, a time-out
// or a stall, a broken, short or refused answer) keeps what it wrote; the
// rest is asked again from its first byte not yet written, on a new
// connection. A request that wrote less than 64 KiB counts as one of the
// part's tries, and the next waits out the next retry pause; the probe is
// tried likewise. The job fails only when one part has used all its tries.
// `received` is the bytes written so far: it never goes back, and at
// finished it is the size. Every failed try and every failure to start is
// written to the failure log.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/text.h"
#include "net/ranged_source.h"
#include "net/timeouts.h"

namespace pimsor::net {

struct DownloadJob;

// The reports, with the numbers they have always had.
enum class DownloadReport : int32_t {
  started = 1,   // all workers started (0, size)    from start, on the caller's thread
  progress = 4,  // after each read (received, size) from a worker
  finished = 5,  // every range written (size, size) from the last worker to end
  failed = -1,   // (received, size)                 from the last worker to end
  stopped = 0,   // by stop (received, size)         from the last worker to end
  paused = 2,    // by pause (0, 0)                  from pause, on the caller's thread
  resumed = 3,   // by resume (0, 0)                 from resume, on the caller's thread
};
// Whether a report ends its job.
constexpr bool isFinal(DownloadReport report) {
  return report == DownloadReport::finished || report == DownloadReport::failed ||
         report == DownloadReport::stopped;
}

using ProgressCallback =
    std::function<void(DownloadReport report, int64_t received, int64_t total)>;

// How a start went.
enum class DownloadStart {
  began,      // started delivered; a final report follows
  emptyFile,  // the remote file is empty: so is the local one, no report
  refused,    // an earlier job has not ended; it goes on, no report
  failed,     // no report, and no file left behind
  // Like failed, for a file larger than the limit it names.
  aboveMaxPackage,  // max_package_bytes
  aboveFreeSpace,   // the free space of the target's drive
};

// How many bytes a file of `size` lacks on a drive with `free` bytes free:
// 0 when it fits, or when the free space is not known.
int64_t spaceShortfall(int64_t size, std::optional<int64_t> free);

struct DownloadTuning {
  // The network time limits; by default deployment.ini's, read at each start.
  std::optional<Timeouts> timeouts;
  // One more try of a failed range or probe after each pause, in turn.
  std::vector<std::chrono::milliseconds> retryPauses{std::chrono::milliseconds(500),
                                                     std::chrono::milliseconds(1000),
                                                     std::chrono::milliseconds(2000)};
  // A larger file fails at once; by default deployment.ini's.
  std::optional<int64_t> maxPackageBytes;
  // The free space of a folder's drive; by default the platform's.
  std::function<std::optional<int64_t>(const std::filesystem::path&)> freeSpace;
  // The HTTP access for an address; by default the platform's. Tests give
  // a fake one.
  std::function<std::unique_ptr<RangedSource>(const std::u16string& url, int connectionCount,
                                              const Timeouts&)>
      openSource;
};

class Downloader {
 public:
  // How workers are started; tests replace it to make a start fail.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  explicit Downloader(DownloadTuning tuning = {}, ThreadStarter startThread = {});
  // Stops a running job and waits for its end: nothing of it outlives its
  // owner.
  ~Downloader();
  // One owner joins a job's threads.
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  // Probes `url` (a GBK text, http or https), creates `filePath` (GBK),
  // maps it and starts `connectionCount` workers (one for a server without
  // ranges); returns once they run. A file larger than the package limit or
  // than the free space of its folder's drive fails before anything is
  // created, with a line in the failure log.
  // May run on another thread than stop, pause, resume and wait; a stop
  // during the probe makes it fail.
  DownloadStart start(const Text& url, const Text& filePath, ProgressCallback progressCallback,
                      int32_t connectionCount);
  // Each does nothing when there is no job, or the job has been stopped,
  // has failed or has ended.
  void stop();    // requests and reads under way give up; reports stopped
  void pause();   // no further reads or ranges until resume; reports paused
  void resume();  // reports resumed

  // Waits at most `limit` for the last job to end: its final report made
  // and its threads joined. True when nothing of it runs any more. Never
  // call it from the callback.
  bool wait(std::chrono::milliseconds limit);

  // Whether a start is under way or the last job has not ended.
  bool busy() const;
  // Whether the last job is trying a part again after a failed try (or
  // waits to): the owner may say so. A progress report follows each
  // failed try, so the owner learns of it.
  bool retrying() const;
  // After a start that returned aboveFreeSpace: how many bytes the
  // target's drive lacked, so that the player can be told what to free.
  int64_t spaceShortfall() const { return spaceShortfall_; }

 private:
  DownloadStart open(const std::shared_ptr<DownloadJob>& job, const Text& url, const Text& filePath,
                     ProgressCallback progressCallback, int32_t connectionCount);
  std::shared_ptr<DownloadJob> current() const;

  DownloadTuning tuning_;
  ThreadStarter startThread_;
  mutable std::mutex control_;
  std::shared_ptr<DownloadJob> job_;  // guarded by control_
  std::atomic<int64_t> spaceShortfall_{0};
};

}  // namespace pimsor::net
