#include "net/downloader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>

#include "base/codepage.h"
#include "base/event_pump.h"
#include "base/failures.h"
#include "base/files.h"
#include "net/deployment.h"
#include "net/download_ledger.h"
#include "net/downloader_answer.h"
#include "net/free_space.h"
#include "net/mapped_file.h"
#include "net/ranged_source.h"

namespace pimsor::net {

namespace {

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
  std::condition_variable_any changed;  // the ledger changed, and the job's end
  std::vector<std::thread> threads;     // filled by start under the lock
  std::mutex joining;                   // one joiner at a time
  // Guarded by the lock from here on.
  std::unique_ptr<MappedFile> file;
  std::unique_ptr<RangedSource> source;
  std::optional<DownloadLedger> ledger;  // from the probe on
  // The first worker's first range, given out before any worker runs, and
  // the probe's connection with its answer open at byte 0 when it brings
  // that range (or, from a server without ranges, the whole file): the
  // worker reads on instead of asking again.
  DownloadLedger::Next firstRange;
  std::unique_ptr<RangedConnection> opened;
  bool openedToTheEnd = false;  // its answer goes on past that range
  bool stopping = false;        // a stop before the ledger exists
  bool started = false;         // DownloadReport::started delivered
  int32_t finishedWorkers = 0;
  // The final report has been made, or the start gave up: from here on
  // nothing of the job runs but threads on their way out.
  std::atomic<bool> ended{false};
};

namespace {

using Guard = std::unique_lock<std::recursive_mutex>;
using Clock = DownloadLedger::Clock;

bool halted(DownloadJob& job) {
  return job.stopping || (job.ledger && job.ledger->halted());
}

// Requests and reads under way give up as soon as the platform lets them.
void cancelSource(DownloadJob& job) {
  if (job.source) job.source->cancel();
  job.changed.notify_all();
}

// Waits out a pause; false once the job is stopped or failed.
bool mayRead(DownloadJob& job) {
  Guard guard(job.lock);
  job.changed.wait(guard, [&] { return job.ledger->state() != DownloadLedger::State::paused; });
  return !job.ledger->halted();
}

// The pause before another try of the probe; false when the job is stopped
// meanwhile.
bool pauseBeforeRetry(DownloadJob& job, std::chrono::milliseconds pause) {
  Guard guard(job.lock);
  job.changed.wait_for(guard, pause, [&] { return halted(job); });
  return !halted(job);
}

enum class Try { written, halted, failed, unwritable };

// Asks for `range` on the worker's connection, unless the probe's answer
// on it brings the range already. An answer must be exactly that range.
bool ask(DownloadJob& job, RangedConnection& connection, const ByteRange& range, bool answered,
         std::string& why) {
  if (answered) return true;
  auto head = connection.request(range);
  if (!head) {
    why = connection.failure();
    return false;
  }
  if (!answersBlock(*head, range.first, range.last, job.ledger->size())) {
    why = "status " + std::to_string(answerStatus(*head)) + ", not the range asked for";
    return false;
  }
  return true;
}

// Counts bytes that arrived and tells the owner when the count moved.
DownloadLedger::Arrival arrived(DownloadJob& job, int worker, int64_t count) {
  Guard guard(job.lock);
  const int64_t before = job.ledger->receivedBytes();
  auto arrival = job.ledger->received(worker, count, Clock::now());
  if (job.ledger->receivedBytes() != before)
    job.progressCallback(DownloadReport::progress, job.ledger->receivedBytes(), job.ledger->size());
  return arrival;
}

// Copies `count` bytes into the view, which may hand out its room in pieces.
void copyInto(BlockView& view, const char* from, int64_t count) {
  while (count > 0) {
    size_t room = 0;
    char* into = view.room(room);
    size_t n = std::min(size_t(count), room);
    std::memcpy(into, from, n);
    view.advance(n);
    from += n;
    count -= int64_t(n);
  }
}

// One try of one range: asked, then read in pieces of at most 16 KiB up to
// where the range ends by then (a relief may move its end nearer). A
// normal try reads straight into the view of its range. A race reads into
// a buffer of its own, since the bytes its holder has are dropped, and
// writes from where it passed the holder. Only an answer that is exactly
// the range asked for (or its front part up to a relief) makes it written;
// what a failed try left in the file is written over by the next. `why`
// says what went wrong. `carried`: the connection's open answer (the
// probe's) brings this range, and goes on past it when `toTheEnd`.
Try fetchRange(DownloadJob& job, int worker, RangedConnection& connection,
               const DownloadLedger::Next& next, bool carried, bool toTheEnd, std::string& why) {
  const ByteRange range = next.range;
  const int64_t length = range.last - range.first + 1;
  if (!ask(job, connection, range, carried, why)) {
    connection.finish();
    return Try::failed;
  }
  std::unique_ptr<BlockView> view;
  if (!next.race) {
    view = job.file->view(range.first, size_t(length));
    if (!view) {
      connection.finish();
      why = "cannot map the file";
      return Try::unwritable;
    }
  }
  std::vector<char> buffer(next.race ? size_t(kReadSize) : 0);
  int64_t offset = 0;  // into the answer
  int64_t left = std::min(kReadSize, length);
  bool stopped = false;
  for (;;) {
    if (!mayRead(job)) {
      stopped = true;
      break;
    }
    if (left == 0) {
      // Nothing beyond the range is stored: one more byte means the answer
      // is longer than the range. After a relief the rest is not wanted.
      char extra;
      if (offset == length && !toTheEnd && !next.race && connection.read(&extra, 1) > 0)
        why = "answer longer than the range";
      break;
    }
    char* into = buffer.data();
    size_t max = size_t(left);
    if (!next.race) {
      size_t room = 0;
      into = view->room(room);
      max = std::min(max, room);
    }
    int64_t count = connection.read(into, max);
    if (count < 0) why = connection.failure();
    if (count <= 0) break;
    auto arrival = arrived(job, worker, count);
    if (next.race && arrival.dropped < count) {
      if (!view)
        view = job.file->view(range.first + offset + arrival.dropped,
                              size_t(length - offset - arrival.dropped));
      if (!view) {
        connection.finish();
        why = "cannot map the file";
        return Try::unwritable;
      }
      copyInto(*view, into + arrival.dropped, count - arrival.dropped);
    } else if (!next.race) {
      view->advance(size_t(count));
    }
    offset += count;
    left = arrival.readable;
  }
  connection.finish();
  bool kept = !view || view->finish();
  view.reset();
  if (stopped) return Try::halted;
  if (why.empty() && left != 0)
    why =
        "answer ended after " + std::to_string(offset) + " of " + std::to_string(length) + " bytes";
  if (!why.empty()) return Try::failed;
  if (!kept) {
    why = "cannot write the file";
    return Try::unwritable;
  }
  return Try::written;
}

// Takes ranges until the ledger has none left for this worker. A try that
// failed is given back to wait out its pause, and the next request goes
// out on a new connection. The first worker starts with the probe's.
void fetchRanges(DownloadJob& job, int worker) {
  std::unique_ptr<RangedConnection> connection;
  std::optional<DownloadLedger::Next> first;
  bool carried = false, toTheEnd = false;
  Guard guard(job.lock);
  if (worker == 0) {
    first = job.firstRange;
    carried = bool(job.opened);
    toTheEnd = job.openedToTheEnd;
    connection = std::move(job.opened);
  }
  for (;;) {
    auto next = first ? *first : job.ledger->take(worker, Clock::now());
    first.reset();
    if (next.kind == DownloadLedger::Next::Kind::fetch && job.ledger->halted()) {
      job.ledger->giveBack(worker);
      continue;
    }
    if (next.kind == DownloadLedger::Next::Kind::end) return;
    if (next.kind == DownloadLedger::Next::Kind::wait) {
      if (next.until == Clock::time_point::max())
        job.changed.wait(guard);
      else
        job.changed.wait_until(guard, next.until);
      continue;
    }
    guard.unlock();
    if (!connection) connection = job.source->connect();
    if (!connection) {
      // A worker without a connection leaves; the others take its range.
      guard.lock();
      job.ledger->leave(worker);
      job.changed.notify_all();
      return;
    }
    std::string why;
    Try outcome = fetchRange(job, worker, *connection, next, carried, toTheEnd, why);
    carried = toTheEnd = false;
    guard.lock();
    if (outcome == Try::written) {
      job.ledger->written(worker);
    } else if (outcome == Try::halted || job.ledger->halted()) {
      job.ledger->giveBack(worker);  // a try cut short by a stop is no failure
    } else {
      auto failed = job.ledger->failTry(worker, Clock::now());
      failures::record("download: " + std::string(next.race ? "race for " : "") + "range " +
                       rangeText(failed.range) + ", try " + std::to_string(failed.tryNumber) +
                       " of " + std::to_string(failed.tries) + ": " + why);
      if (outcome == Try::unwritable) job.ledger->fail();
      if (job.ledger->halted()) cancelSource(job);
      connection.reset();
    }
    job.changed.notify_all();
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
    received = job.ledger->receivedBytes();
    total = job.ledger->size();
    // Success is told by the bytes written, not by the state alone: a job
    // whose workers could not all start, or that ended while paused, is
    // complete only when every range reached the file.
    if (job.ledger->state() == DownloadLedger::State::stopped)
      report = DownloadReport::stopped;
    else if (!job.ledger->complete())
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

void runWorker(const std::shared_ptr<DownloadJob>& job, int worker) {
  try {
    fetchRanges(*job, worker);
  } catch (...) {
    Guard guard(job->lock);
    job->ledger->fail();
    cancelSource(*job);
  }
  finishWorker(*job);
}

// What the probe learnt, with its connection, the answer open at byte 0.
struct Probed {
  ProbeAnswer answer;
  std::unique_ptr<RangedConnection> connection;
  Clock::time_point sent;
  Clock::duration firstByte{};
};

// The probe asks from byte 0 on, so that its answer can bring the first
// range; no further than the longest first range, since some HTTP clients
// (Wine's WinInet) read the rest of an answer when its request is closed.
// An answer without a total that fills that much may be part of a larger
// file: the whole file is asked for then. Tried like a range. Nothing when
// it failed, was stopped, or the answer names a size over the limit (which
// no other try changes).
constexpr ByteRange kProbeRange{0, kMaxRangeSize - 1};

std::optional<std::string> askProbe(RangedConnection& connection, Probed& probed) {
  probed.sent = Clock::now();
  auto head = connection.request(kProbeRange);
  probed.firstByte = Clock::now() - probed.sent;
  if (!head) return std::nullopt;
  probed.answer = readProbe(*head, kProbeRange.last);
  if (probed.answer.kind != ProbeAnswer::Kind::unsized) return head;
  head = connection.request(ByteRange{0, -1});
  if (head) probed.answer = readProbe(*head);
  return head;
}

std::optional<Probed> probe(DownloadJob& job) {
  const size_t tries = job.retryPauses.size() + 1;
  for (size_t attempt = 1;; ++attempt) {
    Probed probed;
    {
      Guard guard(job.lock);
      if (halted(job)) return std::nullopt;
      probed.connection = job.source->connect();
    }
    std::string why = "no connection";
    if (probed.connection) {
      if (!askProbe(*probed.connection, probed)) {
        why = probed.connection->failure();
      } else {
        if (probed.answer.kind != ProbeAnswer::Kind::refused) return probed;
        why = probed.answer.why;
      }
      probed.connection->finish();
    }
    {
      Guard guard(job.lock);
      if (halted(job)) return std::nullopt;
    }
    failures::record("download: probe, try " + std::to_string(attempt) + " of " +
                     std::to_string(tries) + ": " + why);
    if (attempt == tries || !pauseBeforeRetry(job, job.retryPauses[attempt - 1]))
      return std::nullopt;
  }
}

// Whether a file of `size` bytes (as the server wrote it: `sizeText`) may
// be downloaded to `filePath` (began); otherwise the limit it is above,
// which the failure log names too.
DownloadStart fits(const DownloadTuning& tuning, int64_t size, const std::string& sizeText,
                   const Text& filePath) {
  const int64_t limit = tuning.maxPackageBytes.value_or(deployment::maxPackageBytes());
  if (size > limit) {
    failures::record("download: " + sizeText + " bytes is above max_package_bytes (" +
                     std::to_string(limit) + ")");
    return DownloadStart::aboveMaxPackage;
  }
  auto folder = files::toNative(filePath).parent_path();
  auto free = tuning.freeSpace ? tuning.freeSpace(folder) : freeSpace(folder);
  if (free && size > *free) {
    failures::record("download: " + sizeText +
                     " bytes is above the free space of the target's drive (" +
                     std::to_string(*free) + " bytes)");
    return DownloadStart::aboveFreeSpace;
  }
  return DownloadStart::began;
}

// http and https only: anything else fails at once, not once per try.
bool httpAddress(const std::u16string& url) {
  std::string scheme;
  for (char16_t c : url.substr(0, 8)) scheme += char(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
  return scheme.starts_with("http://") || scheme.starts_with("https://");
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

DownloadStart Downloader::start(const Text& url, const Text& filePath,
                                ProgressCallback progressCallback, int32_t connectionCount) {
  auto job = std::make_shared<DownloadJob>();
  {
    std::lock_guard guard(control_);
    if (job_ && !job_->ended) return DownloadStart::refused;
    if (job_) {
      std::lock_guard joining(job_->joining);
      joinAll(job_->threads);  // the last worker of the job before, returning
    }
    job_ = job;  // from here a stop reaches the probe
  }
  DownloadStart result = open(job, url, filePath, std::move(progressCallback), connectionCount);
  if (result != DownloadStart::began) {
    Guard guard(job->lock);
    job->ended = true;
    job->changed.notify_all();
  }
  return result;
}

DownloadStart Downloader::open(const std::shared_ptr<DownloadJob>& self, const Text& url,
                               const Text& filePath, ProgressCallback progressCallback,
                               int32_t connectionCount) {
  DownloadJob& job = *self;
  auto refuse = [](const std::string& why) {
    failures::record("download: " + why);
    return DownloadStart::failed;
  };
  if (connectionCount < 1 || !progressCallback)
    return refuse("no connection or no report asked for");
  auto timeouts = tuning_.timeouts.value_or(deployment::timeouts());
  auto wide = codepage::gbkToUtf16(url);
  if (!httpAddress(wide)) return refuse("the address is not http or https");
  auto source = tuning_.openSource ? tuning_.openSource(wide, connectionCount, timeouts)
                                   : openRangedSource(wide, connectionCount, timeouts);
  if (!source) return refuse("no HTTP access to the address's server");
  // The probe's connection goes before the source that made it.
  std::optional<Probed> probed;
  auto dropSource = [&job, &probed] {
    probed.reset();
    Guard guard(job.lock);
    job.source.reset();
    return DownloadStart::failed;
  };
  {
    Guard guard(job.lock);
    if (halted(job)) return DownloadStart::failed;
    job.source = std::move(source);
    job.retryPauses = tuning_.retryPauses;
  }
  probed = probe(job);
  if (!probed) return dropSource();
  const ProbeAnswer& answer = probed->answer;
  if (DownloadStart room = fits(tuning_, answer.size, answer.sizeText, filePath);
      room != DownloadStart::began) {
    dropSource();
    return room;
  }
  auto file = createMappedFile(files::toNative(filePath));
  if (!file) {
    refuse("cannot create " + filePath);
    return dropSource();
  }
  if (answer.kind == ProbeAnswer::Kind::empty) {
    dropSource();
    return DownloadStart::emptyFile;
  }
  // From here a failure takes the file with it: a full-size file of zeros
  // must not pass for a download.
  auto abandon = [&] {
    probed.reset();
    {
      Guard guard(job.lock);
      job.opened.reset();
      job.file.reset();
      job.source.reset();
    }
    file.reset();
    files::removeFile(filePath);
    return DownloadStart::failed;
  };
  if (!file->mapWhole(answer.size)) {
    refuse("cannot reserve " + answer.sizeText + " bytes for " + filePath);
    return abandon();
  }

  Guard guard(job.lock);
  if (halted(job)) {
    guard.unlock();
    return abandon();
  }
  // A server without ranges brings the file whole, over one connection.
  const bool ranged = answer.kind == ProbeAnswer::Kind::ranges;
  const int32_t workers = ranged ? connectionCount : 1;
  job.connectionCount = workers;
  job.progressCallback = std::move(progressCallback);
  job.file = std::move(file);
  job.ledger.emplace(answer.size, workers, tuning_.retryPauses, probed->firstByte, ranged);
  job.firstRange = job.ledger->take(0, probed->sent);
  if (!ranged || answer.last >= job.firstRange.range.last) {
    job.opened = std::move(probed->connection);
    job.openedToTheEnd = ranged && answer.last > job.firstRange.range.last;
  } else {
    probed->connection->finish();
  }
  try {
    job.threads.reserve(size_t(workers));
    for (int32_t i = 0; i < workers; ++i)
      job.threads.push_back(startThread_([self, i] { runWorker(self, i); }));
  } catch (...) {
    // The workers already running see the stop and end without a report;
    // none of them is the last, so the job is released here.
    job.ledger->stop();
    guard.unlock();
    {
      std::lock_guard joining(job.joining);
      joinAll(job.threads);
    }
    refuse("cannot start a worker thread");
    return abandon();
  }
  job.started = true;
  job.progressCallback(DownloadReport::started, 0, answer.size);
  return DownloadStart::began;
}

void Downloader::stop() {
  auto job = current();
  if (!job) return;
  Guard guard(job->lock);
  if (job->ended || halted(*job)) return;
  job->stopping = true;
  if (job->ledger) job->ledger->stop();
  cancelSource(*job);
}

void Downloader::pause() {
  auto job = current();
  if (!job) return;
  Guard guard(job->lock);
  if (!job->started || job->ended || job->finishedWorkers >= job->connectionCount) return;
  if (job->ledger->pause()) job->progressCallback(DownloadReport::paused, 0, 0);
}

void Downloader::resume() {
  auto job = current();
  if (!job) return;
  Guard guard(job->lock);
  if (!job->started || job->ended || job->finishedWorkers >= job->connectionCount) return;
  if (!job->ledger->resume()) return;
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
