#include "net/downloader.h"

#include <algorithm>
#include <condition_variable>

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

// Only the owner joins, never a worker: every worker is joined.
void joinAll(std::vector<std::thread>& threads) {
  for (auto& thread : threads)
    if (thread.joinable()) thread.join();
}

}  // namespace

// What the probe's answer on its connection said, when it carries the
// first worker's first part.
struct Carried {
  DownloadLedger::Answer answer = DownloadLedger::Answer::exact;
  int64_t last = -1;
};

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
  // The first worker's first part, given out before any worker runs, and
  // the probe's connection with its answer open at byte 0, which brings
  // that part (or, from a server without ranges, the whole file): the
  // worker reads on instead of asking again.
  DownloadLedger::Next firstRange;
  std::unique_ptr<RangedConnection> opened;
  Carried carried;
  bool stopping = false;  // a stop before the ledger exists
  bool started = false;   // DownloadReport::started delivered
  bool reported = false;  // the final report is made or being made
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

enum class Try { over, halted, unwritable };

// The final report, once: by the worker whose write completed the file, or
// by the last worker to end. The file is closed first, so that the owner may
// rename or delete it inside the report. A worker still reading (a holder
// that was overtaken, a racer that lost) writes nothing more and is joined
// by wait() or the next start.
void report(DownloadJob& job, Guard& guard) {
  if (job.reported) return;
  job.reported = true;
  const int64_t written = job.ledger->writtenBytes();
  const int64_t total = job.ledger->size();
  DownloadReport final;
  if (job.ledger->complete())
    final = DownloadReport::finished;
  else if (job.ledger->state() == DownloadLedger::State::stopped)
    final = DownloadReport::stopped;
  else
    final = DownloadReport::failed;
  if (final == DownloadReport::finished) {
    job.ledger->stop();  // the others give up what they still read
    cancelSource(job);
  }
  auto file = std::move(job.file);
  guard.unlock();
  file.reset();
  try {
    job.progressCallback(final, written, total);
  } catch (...) {
  }
  guard.lock();
  job.ended = true;
  job.changed.notify_all();
}

// Writes the pieces of a read that are the worker's to write, outside the
// lock.
bool writePieces(MappedFile& file, const DownloadLedger::Arrival& arrival, const char* data) {
  for (const Span& piece : arrival.pieces)
    if (!file.write(piece.first, data + (piece.first - arrival.at), size_t(piece.length())))
      return false;
  return true;
}

DownloadLedger::Answer ledgerAnswer(RangeAnswer::Kind kind) {
  switch (kind) {
    case RangeAnswer::Kind::shorter:
      return DownloadLedger::Answer::shorter;
    case RangeAnswer::Kind::whole:
      return DownloadLedger::Answer::whole;
    default:
      return DownloadLedger::Answer::exact;
  }
}

// One try: asked (unless the probe's answer carries it), then read into the
// worker's own buffer as long as the ledger wants more of it. Each read's
// new bytes are claimed under the lock, copied outside it and committed
// under it again. `why` says what broke the answer off.
Try fetchRange(DownloadJob& job, int worker, RangedConnection& connection,
               const DownloadLedger::Next& next, const Carried* probed, std::string& why) {
  const ByteRange range = next.range;
  Carried carried;
  if (probed) {
    carried = *probed;
  } else {
    auto head = connection.request(range);
    if (!head) {
      why = describe(connection.error());
      if (why.empty()) why = "no answer";
    } else {
      auto answer = readRangeAnswer(*head, range.first, range.last, job.ledger->size());
      if (answer.kind == RangeAnswer::Kind::refused)
        why = answer.why;
      else
        carried = Carried{ledgerAnswer(answer.kind), answer.last};
    }
    if (!why.empty()) {
      connection.finish();
      return Try::over;
    }
  }
  int64_t readable;
  MappedFile* file;
  {
    Guard guard(job.lock);
    readable = job.ledger->answered(worker, carried.answer, carried.last, Clock::now());
    file = job.file.get();
    if (carried.answer == DownloadLedger::Answer::whole) job.changed.notify_all();
  }
  std::vector<char> buffer(static_cast<size_t>(kReadSize));
  while (readable > 0) {
    if (!mayRead(job)) {
      connection.finish();
      return Try::halted;
    }
    int64_t count = connection.read(buffer.data(), size_t(std::min<int64_t>(readable, kReadSize)));
    if (count < 0) why = describe(connection.error());
    // Some HTTP clients (WinInet) end a body that the server cut off as if
    // it were whole: an answer that ends while more of it is wanted broke.
    if (count == 0) why = "the answer ended before the range";
    if (count <= 0) break;
    DownloadLedger::Arrival arrival;
    {
      Guard guard(job.lock);
      arrival = job.ledger->received(worker, count, Clock::now());
    }
    // The file stays open while a claim is under way: it is closed only
    // once every byte is written, or once every worker has ended.
    if (!arrival.pieces.empty() && !writePieces(*file, arrival, buffer.data())) {
      connection.finish();
      why = "cannot write the file";
      return Try::unwritable;
    }
    Guard guard(job.lock);
    const int64_t before = job.ledger->writtenBytes();
    job.ledger->committed(worker);
    if (job.ledger->writtenBytes() != before && !job.reported)
      job.progressCallback(DownloadReport::progress, job.ledger->writtenBytes(),
                           job.ledger->size());
    if (job.ledger->complete()) report(job, guard);
    readable = arrival.readable;
  }
  connection.finish();
  return Try::over;
}

// Takes parts until the ledger has none left for this worker. After a try
// that broke off, the next request goes out on a new connection. The first
// worker starts with the probe's.
void fetchRanges(DownloadJob& job, int worker) {
  std::unique_ptr<RangedConnection> connection;
  std::optional<DownloadLedger::Next> first;
  bool carried = false;  // the probe's answer brings the first part
  Guard guard(job.lock);
  if (worker == 0) {
    first = job.firstRange;
    carried = bool(job.opened);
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
      // A worker without a connection leaves; the others take its part.
      guard.lock();
      job.ledger->leave(worker);
      job.changed.notify_all();
      return;
    }
    std::string why;
    Try outcome = fetchRange(job, worker, *connection, next, carried ? &job.carried : nullptr, why);
    carried = false;
    guard.lock();
    if (!job.ledger->overtaken(worker) &&
        (outcome == Try::halted || (job.ledger->halted() && outcome != Try::unwritable))) {
      job.ledger->giveBack(worker);  // a try cut short by a stop is no failure
    } else {
      auto ended = job.ledger->endTry(worker, Clock::now());
      if (!why.empty() || ended.counted || ended.overtaken)
        failures::record("download: " + std::string(next.race ? "race for " : "") + "range " +
                         rangeText(next.range) + ", try " + std::to_string(ended.tryNumber) +
                         " of " + std::to_string(ended.tries) + ": " +
                         (ended.overtaken ? "overtaken by a race"
                          : why.empty()   ? "the answer ended before the range"
                                          : why));
      if (outcome == Try::unwritable) job.ledger->fail();
      if (ended.counted && !job.ledger->halted() && !job.reported)
        job.progressCallback(DownloadReport::progress, job.ledger->writtenBytes(),
                             job.ledger->size());
      if (job.ledger->halted()) cancelSource(job);
      if (!why.empty()) connection.reset();
    }
    job.changed.notify_all();
  }
}

// The last worker to end reports, unless the job has; it lets go of the
// connections' source, which every connection has left by then.
void finishWorker(DownloadJob& job) {
  Guard guard(job.lock);
  ++job.finishedWorkers;
  job.changed.notify_all();
  if (job.finishedWorkers < job.connectionCount) return;
  report(job, guard);
  job.source.reset();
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

// The probe asks from byte 0 on for no more than the first part, which its
// connection then brings: every byte asked for is kept. On a fast link the
// whole answer arrives whether it is read or not, and some HTTP clients
// (Wine's WinInet) read the rest of an answer when its request is closed.
// An answer without a total that fills that much may be part of a larger
// file: the whole file is asked for then. Tried like a range. Nothing when
// it failed, was stopped, or the answer names a size over the limit (which
// no other try changes).
constexpr ByteRange kProbeRange{0, kProbeSize - 1};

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
        why = describe(probed.connection->error());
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
                   const Text& filePath, int64_t* shortfall) {
  const int64_t limit = tuning.maxPackageBytes.value_or(deployment::maxPackageBytes());
  if (size > limit) {
    failures::record("download: " + sizeText + " bytes is above max_package_bytes (" +
                     std::to_string(limit) + ")");
    return DownloadStart::aboveMaxPackage;
  }
  auto folder = files::toNative(filePath).parent_path();
  auto free = tuning.freeSpace ? tuning.freeSpace(folder) : freeSpace(folder);
  if (const int64_t lacking = spaceShortfall(size, free); lacking > 0) {
    failures::record("download: " + sizeText +
                     " bytes is above the free space of the target's drive (" +
                     std::to_string(*free) + " bytes)");
    *shortfall = lacking;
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

bool Downloader::retrying() const {
  auto job = current();
  if (!job) return false;
  Guard guard(job->lock);
  return !job->ended && job->ledger && job->ledger->retrying();
}

int64_t spaceShortfall(int64_t size, std::optional<int64_t> free) {
  return free && size > *free ? size - *free : 0;
}

DownloadStart Downloader::start(const Text& url, const Text& filePath,
                                ProgressCallback progressCallback, int32_t connectionCount) {
  spaceShortfall_ = 0;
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
  int64_t shortfall = 0;
  if (DownloadStart room = fits(tuning_, answer.size, answer.sizeText, filePath, &shortfall);
      room != DownloadStart::began) {
    dropSource();
    spaceShortfall_ = shortfall;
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
  job.opened = std::move(probed->connection);
  if (ranged && answer.last < job.firstRange.range.last)
    job.carried = {DownloadLedger::Answer::shorter, answer.last};
  else
    job.carried = {DownloadLedger::Answer::exact, job.firstRange.range.last};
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
    // Every worker has returned, those still reading when the file was
    // complete too: joining them is immediate.
    if (!job->changed.wait_for(guard, limit, [&] {
          return job->ended.load() && job->finishedWorkers >= int32_t(job->threads.size());
        }))
      return false;
  }
  std::lock_guard joining(job->joining);
  joinAll(job->threads);
  return true;
}

}  // namespace pimsor::net
