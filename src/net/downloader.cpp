#include "net/downloader.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "base/codepage.h"
#include "base/event_pump.h"
#include "base/files.h"
#include "net/downloader_answer.h"
#include "net/mapped_file.h"
#include "net/ranged_source.h"

namespace pimsor::net {

namespace {

constexpr int32_t kStopped = 0;
constexpr int32_t kRunning = 1;
constexpr int32_t kPaused = 2;
constexpr int32_t kFailed = -1;
constexpr auto kPauseStep = std::chrono::milliseconds(100);

}  // namespace

struct DownloadJob {
  ProgressCallback progressCallback;
  int32_t connectionCount = 0;
  std::unique_ptr<MappedFile> file;
  std::unique_ptr<RangedSource> source;
  // Recursive like a critical section, so that a callback may stop, pause or
  // resume its own job.
  std::recursive_mutex lock;
  std::vector<std::thread> threads;
  // Guarded by the lock from here on.
  int64_t blockSize = kBlockSize;
  int64_t blockCount = 0;
  int64_t nextBlock = 0;
  int32_t state = kRunning;
  int64_t received = 0;
  int64_t totalSize = 0;
  int32_t finishedWorkers = 0;
  int64_t writtenBlocks = 0;
};

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

bool ended(const DownloadJob& job) {
  return job.finishedWorkers >= job.connectionCount;
}

void fail(DownloadJob& job) {
  Guard guard(job.lock);
  job.state = kFailed;
}

// The next block in ascending order; nothing once the job is stopped or
// failed or every block is taken. A paused job hands out nothing until it
// is resumed.
std::optional<int64_t> takeBlock(DownloadJob& job) {
  for (;;) {
    {
      Guard guard(job.lock);
      if (job.state == kStopped || job.state == kFailed) return std::nullopt;
      if (job.state == kRunning) {
        if (job.nextBlock >= job.blockCount) return std::nullopt;
        return job.nextBlock++;
      }
    }
    std::this_thread::sleep_for(kPauseStep);
  }
}

// Waits out a pause; false once the job is stopped or failed.
bool mayRead(DownloadJob& job) {
  for (;;) {
    {
      Guard guard(job.lock);
      if (job.state == kRunning) return true;
      if (job.state != kPaused) return false;
    }
    std::this_thread::sleep_for(kPauseStep);
  }
}

// One block: requested, read in pieces of at most 16 KiB into the worker's
// buffer and written only when the answer was exactly that block.
void fetchBlock(DownloadJob& job, RangedConnection& connection, int64_t block, char* buffer) {
  const int64_t first = block * job.blockSize;
  const int64_t last = std::min(first + job.blockSize, job.totalSize) - 1;
  const int64_t length = last - first + 1;
  auto head = connection.request(ByteRange{first, last});
  if (!head || !answersBlock(*head, first, last, job.totalSize)) {
    connection.finish();
    fail(job);
    return;
  }
  int64_t offset = 0;
  bool halted = false;
  bool overlong = false;
  for (;;) {
    if (!mayRead(job)) {
      halted = true;
      break;
    }
    if (offset == length) {
      // Nothing beyond the block is stored: one more byte means the answer
      // is longer than the block.
      char extra;
      overlong = connection.read(&extra, 1) > 0;
      break;
    }
    size_t want = size_t(std::min<int64_t>(int64_t(kReadSize), length - offset));
    int64_t count = connection.read(buffer + offset, want);
    if (count <= 0) break;
    offset += count;
    Guard guard(job.lock);
    job.received += count;
    job.progressCallback(4, job.received, job.totalSize);
  }
  connection.finish();
  if (halted) return;
  if (overlong || offset != length || !job.file->write(first, buffer, size_t(length))) {
    fail(job);
    return;
  }
  Guard guard(job.lock);
  ++job.writtenBlocks;
}

void fetchBlocks(DownloadJob& job) {
  // A worker without a buffer or a connection ends at once; the others go
  // on, and the final report still tells whether every block arrived.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(job.blockSize)]);
  if (!buffer) return;
  auto connection = job.source->connect();
  if (!connection) return;
  while (auto block = takeBlock(job)) fetchBlock(job, *connection, *block, buffer.get());
}

// The job's resources go with its last worker, after the final report.
void release(DownloadJob& job) {
  job.file.reset();
  job.source.reset();
  for (auto& thread : job.threads) {
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();
    else if (thread.joinable())
      thread.join();  // already past its last use of the job
  }
}

void finishWorker(DownloadJob& job) {
  int32_t code;
  int64_t received, total;
  {
    Guard guard(job.lock);
    ++job.finishedWorkers;
    if (!ended(job)) return;
    received = job.received;
    total = job.totalSize;
    // Success is told by the blocks written, not by the state alone: a job
    // whose workers could not all start, or that ended while paused, is
    // complete only when every block reached the file.
    if (job.state == kStopped)
      code = 0;
    else if (job.state == kFailed || job.writtenBlocks != job.blockCount)
      code = -1;
    else
      code = 5;
  }
  try {
    job.progressCallback(code, received, total);
  } catch (...) {
  }
  release(job);
}

void runWorker(const std::shared_ptr<DownloadJob>& job) {
  try {
    fetchBlocks(*job);
  } catch (...) {
    fail(*job);
  }
  finishWorker(*job);
}

// Runs `change` under the lock of a job that still runs or is paused.
template <typename F>
void onLiveJob(const std::weak_ptr<DownloadJob>& weak, F&& change) {
  auto job = weak.lock();
  if (!job) return;
  Guard guard(job->lock);
  if (ended(*job) || (job->state != kRunning && job->state != kPaused)) return;
  change(*job);
}

}  // namespace

Downloader::Downloader(ThreadStarter startThread) : startThread_(std::move(startThread)) {
  if (!startThread_)
    startThread_ = [](std::function<void()> work) { return std::thread(std::move(work)); };
}

bool Downloader::start(const Text& url, const Text& filePath, ProgressCallback progressCallback,
                       int32_t connectionCount) {
  job_.reset();
  jobResult_ = open(url, filePath, std::move(progressCallback), connectionCount);
  pump::waitMicroseconds(1);
  return jobResult_ == 1;
}

int Downloader::open(const Text& url, const Text& filePath, ProgressCallback progressCallback,
                     int32_t connectionCount) {
  if (connectionCount < 1 || !progressCallback) return -1;
  auto source = openRangedSource(codepage::gbkToUtf16(url), connectionCount);
  if (!source) return -1;
  std::optional<int64_t> totalSize;
  if (auto probe = source->connect()) {
    // Only the head is wanted; the body is never read.
    auto head = probe->request(std::nullopt);
    probe->finish();
    if (head) totalSize = probedSize(*head);
  }
  if (!totalSize) return -1;
  auto file = createMappedFile(files::toNative(filePath));
  if (!file) return -1;
  if (*totalSize == 0) return 0;
  // From here a failure takes the file with it: a full-size file of zeros
  // must not pass for a download.
  auto abandon = [&](std::unique_ptr<MappedFile>& f) {
    f.reset();
    files::removeFile(filePath);
    return -1;
  };
  if (!file->mapWhole(*totalSize)) return abandon(file);

  auto job = std::make_shared<DownloadJob>();
  job->progressCallback = std::move(progressCallback);
  job->connectionCount = connectionCount;
  job->file = std::move(file);
  job->source = std::move(source);
  job->totalSize = *totalSize;
  job->blockCount = (*totalSize + job->blockSize - 1) / job->blockSize;

  std::unique_lock guard(job->lock);
  try {
    job->threads.reserve(size_t(connectionCount));
    for (int32_t i = 0; i < connectionCount; ++i)
      job->threads.push_back(startThread_([job] { runWorker(job); }));
  } catch (...) {
    // The workers already running see the stop and end without a report;
    // none of them is the last, so the job is released here.
    job->state = kStopped;
    guard.unlock();
    for (auto& thread : job->threads) thread.join();
    job->source.reset();
    return abandon(job->file);
  }
  job_ = job;
  job->progressCallback(1, 0, job->totalSize);
  return 1;
}

void Downloader::stop() {
  onLiveJob(job_, [](DownloadJob& job) { job.state = kStopped; });
}

void Downloader::pause() {
  onLiveJob(job_, [](DownloadJob& job) {
    job.state = kPaused;
    job.progressCallback(2, 0, 0);
  });
}

void Downloader::resume() {
  onLiveJob(job_, [](DownloadJob& job) {
    job.state = kRunning;
    job.progressCallback(3, 0, 0);
  });
}

}  // namespace pimsor::net
