#pragma once
// Multi-connection file download: the file is cut into 2 MiB blocks that a
// pool of workers takes in ascending order from a shared counter, fetches
// with one ranged request each and copies, once complete, into the file
// through a mapping. Progress, the end and failures reach the owner through
// one callback.
//
// Callback contract, progressCallback(code, received, total):
//    1  all workers started (0, size)      from start, on the caller's thread
//    4  after each read (received, size)   from a worker
//    5  finished, every block written      from the last worker to end
//   -1  failed (received, size)            from the last worker to end
//    0  stopped by stop (received, size)   from the last worker to end
//    2  paused by pause (0, 0)             from pause, on the caller's thread
//    3  resumed by resume (0, 0)           from resume, on the caller's thread
// Codes 1, 2, 3 and 4 arrive while the job's lock is held, so they are
// serialised with each other, and code 1 comes before any code 4. An owner
// must therefore hand them to its GUI thread without waiting for it (for
// example with pump::post): a callback that waits for a thread which is
// itself inside pause, resume or stop deadlocks. Exactly one of 5, -1 and 0
// ends every job that began; it comes without the lock, before the job's
// file and connections are released, and nothing is reported after it.
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "base/text.h"

namespace pimsor::net {

struct DownloadJob;

using ProgressCallback = std::function<void(int32_t code, int64_t received, int64_t total)>;

inline constexpr int64_t kBlockSize = 2097152;
inline constexpr size_t kReadSize = 16384;

class Downloader {
 public:
  // How workers are started; tests replace it to make a start fail.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  explicit Downloader(ThreadStarter startThread = {});
  // Destroying a Downloader leaves a running download going; a copy controls
  // the same download as the original.

  // Probes `url` (a GBK text), creates `filePath` (GBK), maps it and starts
  // `connectionCount` workers; returns once they run, true when the job
  // began (code 1 delivered). False when the start failed, with no callback
  // and no file left behind, and also for an empty file, which is left on
  // disk empty (job() tells the two apart).
  bool start(const Text& url, const Text& filePath, ProgressCallback progressCallback,
             int32_t connectionCount);
  // Each does nothing when there is no job, or the job has been stopped,
  // has failed or has ended.
  void stop();    // workers end at their next check; final code 0
  void pause();   // no further reads or blocks until resume; code 2
  void resume();  // code 3

  // The outcome of the last start: 1 a job began, 0 none yet or the file was
  // empty, -1 the start failed.
  int job() const { return jobResult_; }
  // Whether the last job is still running or releasing its resources.
  bool busy() const { return !job_.expired(); }

 private:
  int open(const Text& url, const Text& filePath, ProgressCallback progressCallback,
           int32_t connectionCount);

  ThreadStarter startThread_;
  std::weak_ptr<DownloadJob> job_;
  int jobResult_ = 0;
};

}  // namespace pimsor::net
