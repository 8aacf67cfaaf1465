#include "net/downloader.h"

#include <algorithm>
#include <condition_variable>

#include "base/codepage.h"
#include "base/event_pump.h"
#include "base/failures.h"
#include "base/files.h"
#include "net/deployment.h"
#include "net/downloader_answer.h"
#include "net/mapped_file.h"
#include "net/ranged_source.h"

namespace pimsor::net {

namespace {

constexpr int32_t kStopped = 0;
constexpr int32_t kRunning = 1;
constexpr int32_t kPaused = 2;
constexpr int32_t kFailed = -1;

// Joins every thread of `threads` but the caller's own, which is let go:
// a thread cannot join itself.
void joinAll(std::vector<std::thread>& threads) {
  for (auto& thread : threads) {
    if (!thread.joinable()) continue;
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();
    else
      thread.join();
  }
}

}  // namespace

struct DownloadJob {
  ~DownloadJob() { joinAll(threads); }

  ProgressCallback progressCallback;
  int32_t connectionCount = 0;
  std::vector<std::chrono::milliseconds> retryPauses;
  // Recursive like a critical section, so that a callback may stop, pause or
  // resume its own job.
  std::recursive_mutex lock;
  std::condition_variable_any changed;  // state changes, and the job's end
  std::vector<std::thread> threads;     // filled by start under the lock
  std::mutex joining;                   // one joiner at a time
  // Guarded by the lock from here on.
  std::unique_ptr<MappedFile> file;
  std::unique_ptr<RangedSource> source;
  int64_t blockSize = kBlockSize;
  int64_t blockCount = 0;
  int64_t nextBlock = 0;
  int32_t state = kRunning;
  bool started = false;  // DownloadReport::started delivered
  int64_t received = 0;
  int64_t totalSize = 0;
  int32_t finishedWorkers = 0;
  int64_t writtenBlocks = 0;
  // The final report has been made, or the start gave up: from here on
  // nothing of the job runs but threads on their way out.
  std::atomic<bool> ended{false};
};

namespace {

using Guard = std::unique_lock<std::recursive_mutex>;

std::string rangeText(int64_t first, int64_t last) {
  return std::to_string(first) + "-" + std::to_string(last);
}

// Requests and reads under way give up as soon as the platform lets them.
void halt(DownloadJob& job, int32_t state) {
  job.state = state;
  if (job.source) job.source->cancel();
  job.changed.notify_all();
}

void fail(DownloadJob& job) {
  Guard guard(job.lock);
  if (job.state != kStopped) halt(job, kFailed);
}

bool halted(int32_t state) {
  return state == kStopped || state == kFailed;
}

bool live(DownloadJob& job) {
  Guard guard(job.lock);
  return !halted(job.state);
}

// The next block in ascending order; nothing once the job is stopped or
// failed or every block is taken. A paused job hands out nothing until it
// is resumed.
std::optional<int64_t> takeBlock(DownloadJob& job) {
  Guard guard(job.lock);
  job.changed.wait(guard, [&] { return job.state != kPaused; });
  if (halted(job.state) || job.nextBlock >= job.blockCount) return std::nullopt;
  return job.nextBlock++;
}

// Waits out a pause; false once the job is stopped or failed.
bool mayRead(DownloadJob& job) {
  Guard guard(job.lock);
  job.changed.wait(guard, [&] { return job.state != kPaused; });
  return job.state == kRunning;
}

// The pause before another try; false when the job is stopped or fails
// meanwhile.
bool pauseBeforeRetry(DownloadJob& job, std::chrono::milliseconds pause) {
  Guard guard(job.lock);
  job.changed.wait_for(guard, pause, [&] { return halted(job.state); });
  return !halted(job.state);
}

enum class Try { written, halted, failed, unwritable };

// One try of one block: requested, then read in pieces of at most 16 KiB
// straight into the view of the block. Only an answer that is exactly that
// block makes it a written block; what a failed try left in the file is
// written over by the next. `why` says what went wrong.
Try fetchBlock(DownloadJob& job, RangedConnection& connection, int64_t block, std::string& why) {
  const int64_t first = block * job.blockSize;
  const int64_t last = std::min(first + job.blockSize, job.totalSize) - 1;
  const int64_t length = last - first + 1;
  auto head = connection.request(ByteRange{first, last});
  if (!head) {
    why = connection.failure();
    connection.finish();
    return Try::failed;
  }
  if (!answersBlock(*head, first, last, job.totalSize)) {
    why = "status " + std::to_string(answerStatus(*head)) + ", not the range asked for";
    connection.finish();
    return Try::failed;
  }
  auto view = job.file->view(first, size_t(length));
  if (!view) {
    connection.finish();
    why = "cannot map the file";
    return Try::unwritable;
  }
  int64_t offset = 0;
  bool stopped = false;
  for (;;) {
    if (!mayRead(job)) {
      stopped = true;
      break;
    }
    if (offset == length) {
      // Nothing beyond the block is stored: one more byte means the answer
      // is longer than the block.
      char extra;
      if (connection.read(&extra, 1) > 0) why = "answer longer than the range";
      break;
    }
    size_t room = 0;
    char* into = view->room(room);
    int64_t count = connection.read(into, std::min(kReadSize, room));
    if (count < 0) why = connection.failure();
    if (count <= 0) break;
    view->advance(size_t(count));
    offset += count;
    Guard guard(job.lock);
    job.received += count;
    job.progressCallback(DownloadReport::progress, job.received, job.totalSize);
  }
  connection.finish();
  bool kept = view->finish();
  view.reset();
  if (stopped) return Try::halted;
  if (why.empty() && offset != length)
    why =
        "answer ended after " + std::to_string(offset) + " of " + std::to_string(length) + " bytes";
  if (!why.empty()) {
    Guard guard(job.lock);
    job.received -= offset;  // those bytes come again with the next try
    return Try::failed;
  }
  if (!kept) {
    why = "cannot write the file";
    return Try::unwritable;
  }
  Guard guard(job.lock);
  ++job.writtenBlocks;
  return Try::written;
}

// A block is tried once, then once more after each retry pause, every try
// after a failure on a new connection.
void fetchBlocks(DownloadJob& job) {
  // A worker without a connection ends at once; the others go on, and the
  // final report still tells whether every block arrived.
  auto connection = job.source->connect();
  if (!connection) return;
  const size_t tries = job.retryPauses.size() + 1;
  while (auto block = takeBlock(job)) {
    for (size_t attempt = 1;; ++attempt) {
      std::string why;
      Try outcome = fetchBlock(job, *connection, *block, why);
      if (outcome == Try::written || outcome == Try::halted) break;
      int64_t first = *block * job.blockSize;
      int64_t last = std::min(first + job.blockSize, job.totalSize) - 1;
      if (live(job))  // a try cut short by a stop is no failure to report
        failures::record("download: block " + rangeText(first, last) + ", try " +
                         std::to_string(attempt) + " of " + std::to_string(tries) + ": " + why);
      if (outcome == Try::unwritable || attempt == tries) {
        fail(job);
        break;
      }
      if (!pauseBeforeRetry(job, job.retryPauses[attempt - 1])) break;
      connection = job.source->connect();
      if (!connection) {
        fail(job);
        return;
      }
    }
  }
}

// The last worker reports once the job has let go of everything the owner
// might touch in the report: the file, the connections, the other workers.
void finishWorker(DownloadJob& job) {
  DownloadReport report;
  int64_t received, total;
  {
    Guard guard(job.lock);
    ++job.finishedWorkers;
    if (job.finishedWorkers < job.connectionCount) return;
    received = job.received;
    total = job.totalSize;
    // Success is told by the blocks written, not by the state alone: a job
    // whose workers could not all start, or that ended while paused, is
    // complete only when every block reached the file.
    if (job.state == kStopped)
      report = DownloadReport::stopped;
    else if (job.state == kFailed || job.writtenBlocks != job.blockCount)
      report = DownloadReport::failed;
    else
      report = DownloadReport::finished;
  }
  {
    // Every other worker has counted itself out and is only returning.
    std::lock_guard joining(job.joining);
    joinAll(job.threads);
  }
  {
    Guard guard(job.lock);
    job.file.reset();
    job.source.reset();
  }
  try {
    job.progressCallback(report, received, total);
  } catch (...) {
  }
  Guard guard(job.lock);
  job.ended = true;
  job.changed.notify_all();
}

void runWorker(const std::shared_ptr<DownloadJob>& job) {
  try {
    fetchBlocks(*job);
  } catch (...) {
    fail(*job);
  }
  finishWorker(*job);
}

// The probe, tried like a block: the file's size, or nothing.
std::optional<int64_t> probe(DownloadJob& job) {
  const size_t tries = job.retryPauses.size() + 1;
  for (size_t attempt = 1;; ++attempt) {
    std::unique_ptr<RangedConnection> connection;
    {
      Guard guard(job.lock);
      if (halted(job.state)) return std::nullopt;
      connection = job.source->connect();
    }
    std::string why = "no connection";
    if (connection) {
      // Only the head is wanted; the body is never read.
      auto head = connection->request(std::nullopt);
      connection->finish();
      if (!head) {
        why = connection->failure();
      } else if (auto size = probedSize(*head)) {
        return size;
      } else {
        int status = answerStatus(*head);
        why = status == 200 ? "no usable Content-Length" : "status " + std::to_string(status);
      }
    }
    if (!live(job)) return std::nullopt;
    failures::record("download: probe, try " + std::to_string(attempt) + " of " +
                     std::to_string(tries) + ": " + why);
    if (attempt == tries || !pauseBeforeRetry(job, job.retryPauses[attempt - 1]))
      return std::nullopt;
  }
}

}  // namespace

Downloader::Downloader(DownloadTuning tuning, ThreadStarter startThread)
    : tuning_(std::move(tuning)), startThread_(std::move(startThread)) {
  if (!startThread_)
    startThread_ = [](std::function<void()> work) { return std::thread(std::move(work)); };
}

Downloader::~Downloader() {
  stop();
  while (!wait(std::chrono::hours(1))) {
  }
}

std::shared_ptr<DownloadJob> Downloader::current() const {
  std::lock_guard guard(control_);
  return job_;
}

bool Downloader::busy() const {
  auto job = current();
  return job && !job->ended;
}

bool Downloader::start(const Text& url, const Text& filePath, ProgressCallback progressCallback,
                       int32_t connectionCount) {
  auto job = std::make_shared<DownloadJob>();
  {
    std::lock_guard guard(control_);
    if (job_ && !job_->ended) {
      jobResult_ = -1;
      return false;
    }
    if (job_) {
      std::lock_guard joining(job_->joining);
      joinAll(job_->threads);  // the last worker of the job before, returning
    }
    job_ = job;  // from here a stop reaches the probe
  }
  int result = open(job, url, filePath, std::move(progressCallback), connectionCount);
  jobResult_ = result;
  if (result != 1) {
    Guard guard(job->lock);
    job->ended = true;
    job->changed.notify_all();
  }
  return result == 1;
}

int Downloader::open(const std::shared_ptr<DownloadJob>& self, const Text& url,
                     const Text& filePath, ProgressCallback progressCallback,
                     int32_t connectionCount) {
  DownloadJob& job = *self;
  if (connectionCount < 1 || !progressCallback) return -1;
  auto source = openRangedSource(codepage::gbkToUtf16(url), connectionCount,
                                 tuning_.timeouts.value_or(deployment::timeouts()));
  if (!source) return -1;
  auto dropSource = [&job] {
    Guard guard(job.lock);
    job.source.reset();
  };
  {
    Guard guard(job.lock);
    if (halted(job.state)) return -1;
    job.source = std::move(source);
    job.connectionCount = connectionCount;
    job.retryPauses = tuning_.retryPauses;
  }
  std::optional<int64_t> totalSize = probe(job);
  if (!totalSize) {
    dropSource();
    return -1;
  }
  auto file = createMappedFile(files::toNative(filePath));
  if (!file) {
    dropSource();
    return -1;
  }
  if (*totalSize == 0) {
    dropSource();
    return 0;
  }
  // From here a failure takes the file with it: a full-size file of zeros
  // must not pass for a download.
  auto abandon = [&] {
    {
      Guard guard(job.lock);
      job.file.reset();
      job.source.reset();
    }
    file.reset();
    files::removeFile(filePath);
    return -1;
  };
  if (!file->mapWhole(*totalSize)) return abandon();

  Guard guard(job.lock);
  if (halted(job.state)) {
    guard.unlock();
    return abandon();
  }
  job.progressCallback = std::move(progressCallback);
  job.file = std::move(file);
  job.totalSize = *totalSize;
  job.blockCount = (*totalSize + job.blockSize - 1) / job.blockSize;
  try {
    job.threads.reserve(size_t(connectionCount));
    for (int32_t i = 0; i < connectionCount; ++i)
      job.threads.push_back(startThread_([self] { runWorker(self); }));
  } catch (...) {
    // The workers already running see the stop and end without a report;
    // none of them is the last, so the job is released here.
    job.state = kStopped;
    guard.unlock();
    {
      std::lock_guard joining(job.joining);
      joinAll(job.threads);
    }
    return abandon();
  }
  job.started = true;
  job.progressCallback(DownloadReport::started, 0, job.totalSize);
  return 1;
}

void Downloader::stop() {
  auto job = current();
  if (!job) return;
  Guard guard(job->lock);
  if (job->ended) return;
  if (job->state == kRunning || job->state == kPaused) halt(*job, kStopped);
}

void Downloader::pause() {
  auto job = current();
  if (!job) return;
  Guard guard(job->lock);
  if (!job->started || job->ended || job->finishedWorkers >= job->connectionCount) return;
  if (job->state != kRunning && job->state != kPaused) return;
  job->state = kPaused;
  job->progressCallback(DownloadReport::paused, 0, 0);
}

void Downloader::resume() {
  auto job = current();
  if (!job) return;
  Guard guard(job->lock);
  if (!job->started || job->ended || job->finishedWorkers >= job->connectionCount) return;
  if (job->state != kRunning && job->state != kPaused) return;
  job->state = kRunning;
  job->progressCallback(DownloadReport::resumed, 0, 0);
  job->changed.notify_all();
}

bool Downloader::wait(std::chrono::milliseconds limit) {
  auto job = current();
  if (!job) return true;
  {
    Guard guard(job->lock);
    if (!job->changed.wait_for(guard, limit, [&] { return job->ended.load(); })) return false;
  }
  std::lock_guard joining(job->joining);
  joinAll(job->threads);
  return true;
}

}  // namespace pimsor::net
