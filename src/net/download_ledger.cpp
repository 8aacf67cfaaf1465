#include "net/download_ledger.h"

#include <algorithm>
#include <limits>

namespace pimsor::net {
namespace {

using Seconds = std::chrono::duration<double>;

constexpr auto kBinLength = std::chrono::milliseconds(100);
// A rate measured over less than this says little.
constexpr auto kLeastMeasured = std::chrono::milliseconds(200);
constexpr auto kWindow = std::chrono::seconds(2);
// Idle workers look again this often while ranges are in flight: rates move.
constexpr auto kLookAgain = std::chrono::milliseconds(100);
// A holder is raced when it is below this share of the median rate and its
// rest would take it longer than kRaceAfter.
constexpr double kRaceShare = 0.25;
constexpr double kRaceAfter = 2.0;  // s
constexpr int64_t kLeastRead = 1024;

int64_t binOf(DownloadLedger::Clock::time_point t) {
  return int64_t(t.time_since_epoch() / kBinLength);
}

double seconds(DownloadLedger::Clock::duration d) {
  return std::chrono::duration_cast<Seconds>(d).count();
}

}  // namespace

DownloadLedger::DownloadLedger(int64_t size, int workers,
                               std::vector<std::chrono::milliseconds> retryPauses,
                               Clock::duration firstByte, bool ranged)
    : size_(size),
      retryPauses_(std::move(retryPauses)),
      firstByte_(firstByte),
      ranged_(ranged),
      slots_(size_t(std::max(workers, 1))),
      present_(std::max(workers, 1)) {
  // As many ranges as workers (where 64 KiB each allows) or as 2 MiB
  // ranges need, whichever is more, all of one length give or take a byte.
  const int64_t ofMost = (size + kMaxRangeSize - 1) / kMaxRangeSize;
  const int64_t ofWorkers = std::min<int64_t>(present_, size / kMinRangeSize);
  const int64_t count = ranged ? std::max<int64_t>({1, ofMost, ofWorkers}) : 1;
  const int64_t base = size / count;
  const int64_t longer = size % count;
  int64_t first = 0;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t length = base + (i < longer ? 1 : 0);
    pending_.push_back({{first, first + length - 1}, 1, Clock::time_point::min()});
    first += length;
  }
}

DownloadLedger::Next DownloadLedger::take(int worker, Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  if (halted()) {
    depart(slot);
    return {};
  }
  if (state_ == State::paused) return {Next::Kind::wait, {}, 0, Clock::time_point::max()};
  // Ranges go out from the front of the file; a range given back is taken
  // again once its pause is over.
  auto chosen = pending_.end();
  auto earliest = Clock::time_point::max();
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->ready > now)
      earliest = std::min(earliest, it->ready);
    else if (chosen == pending_.end() || it->range.first < chosen->range.first)
      chosen = it;
  }
  if (chosen != pending_.end()) {
    Pending taken = *chosen;
    pending_.erase(chosen);
    return fetch(worker, taken.range, taken.tryNumber, now);
  }
  if (auto relief = relieve(worker, now)) return *relief;
  if (!pending_.empty()) return {Next::Kind::wait, {}, 0, earliest};
  // A range in flight may yet come back, when its try fails or its worker
  // leaves, or become worth relieving: the job needs someone then.
  for (const Slot& other : slots_)
    if (other.busy)
      return {Next::Kind::wait, {}, 0, ranged_ ? now + kLookAgain : Clock::time_point::max()};
  depart(slot);
  return {};
}

DownloadLedger::Next DownloadLedger::fetch(int worker, ByteRange range, int tryNumber,
                                           Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  slot.busy = true;
  slot.range = range;
  slot.next = range.first;
  slot.claim = range.first + std::min(kReadSize, range.last - range.first + 1);
  slot.kept = 0;
  slot.tryNumber = tryNumber;
  slot.taken = now;
  slot.heard = false;
  slot.racing = -1;
  slot.racedBy = -1;
  return {Next::Kind::fetch, range, tryNumber, {}, false};
}

// Moves the window on to `now`: the bins it leaves behind are emptied.
void DownloadLedger::advance(Meter& meter, Clock::time_point now) {
  const int64_t bin = binOf(now);
  if (bin <= meter.bin) return;
  if (meter.bin < 0 || bin - meter.bin >= kBins) {
    meter.bins.fill(0);
    meter.inWindow = 0;
  } else {
    for (int64_t b = meter.bin + 1; b <= bin; ++b) {
      meter.inWindow -= meter.bins[size_t(b % kBins)];
      meter.bins[size_t(b % kBins)] = 0;
    }
  }
  meter.bin = bin;
}

std::optional<double> DownloadLedger::rate(int worker, Clock::time_point now) {
  Meter& meter = slots_[size_t(worker)].meter;
  if (!meter.since || now - *meter.since < kLeastMeasured) return std::nullopt;
  advance(meter, now);
  const auto span = std::min<Clock::duration>(kWindow, now - *meter.since);
  return double(meter.inWindow) / seconds(span);
}

std::optional<double> DownloadLedger::medianRate(Clock::time_point now) {
  std::vector<double> rates;
  for (int w = 0; w < int(slots_.size()); ++w)
    if (auto r = rate(w, now); r && *r > 0) rates.push_back(*r);
  if (rates.empty()) return std::nullopt;
  std::nth_element(rates.begin(), rates.begin() + std::ptrdiff_t(rates.size() / 2), rates.end());
  return rates[rates.size() / 2];
}

// The range in flight that would end last is relieved when that ends it
// sooner: by its far part, sized so that holder and taker end together, or
// by a race when the holder lags far behind and no part is worth a request.
std::optional<DownloadLedger::Next> DownloadLedger::relieve(int worker, Clock::time_point now) {
  if (!ranged_) return std::nullopt;
  const auto median = medianRate(now);
  if (!median) return std::nullopt;
  const double m = *median;
  const double f = seconds(firstByte_);
  int chosen = -1;
  double ends = 0;  // s from now, at the holder's own rate
  double holderRate = 0;
  for (int w = 0; w < int(slots_.size()); ++w) {
    const Slot& s = slots_[size_t(w)];
    if (!s.busy || s.racing >= 0 || s.racedBy >= 0) continue;
    const int64_t left = s.range.last - s.next + 1;
    if (left <= 0) continue;
    const double h = rate(w, now).value_or(m);
    const double waiting = s.heard ? 0 : std::max(0.0, f - seconds(now - s.taken));
    const double t = h > 0 ? waiting + double(left) / h : std::numeric_limits<double>::infinity();
    if (chosen < 0 || t > ends) {
      chosen = w;
      ends = t;
      holderRate = h;
    }
  }
  if (chosen < 0) return std::nullopt;
  Slot& holder = slots_[size_t(chosen)];
  const int64_t splittable = holder.range.last - holder.claim + 1;
  double part = holderRate > 0 ? (ends - f) / (1 / holderRate + 1 / m) : double(splittable);
  part = std::min(part, double(splittable));
  if (part >= double(kMinRangeSize) && ends > f + part / m) {
    const int64_t length = int64_t(part);
    ByteRange taken{holder.range.last - length + 1, holder.range.last};
    holder.range.last = taken.first - 1;
    return fetch(worker, taken, 1, now);
  }
  if (holderRate < kRaceShare * m && ends > kRaceAfter) {
    Next next = fetch(worker, {holder.next, holder.range.last}, 1, now);
    slots_[size_t(worker)].racing = chosen;
    holder.racedBy = worker;
    next.race = true;
    return next;
  }
  return std::nullopt;
}

// A slow connection reads little at a time, so that a relief need not
// leave it much.
int64_t DownloadLedger::readCap(int worker, Clock::time_point now) {
  auto r = rate(worker, now);
  if (!r || *r >= double(kReadSize) * 10) return kReadSize;
  return std::clamp(int64_t(*r / 10), kLeastRead, kReadSize);
}

void DownloadLedger::count(Slot& slot, int64_t bytes) {
  slot.kept += bytes;
  received_ += bytes;
  shown_ = std::max(shown_, received_);
}

void DownloadLedger::endRace(Slot& racer, int64_t from) {
  slots_[size_t(racer.racing)].racedBy = -1;
  racer.racing = -1;
  racer.range.first = from;
}

DownloadLedger::Arrival DownloadLedger::received(int worker, int64_t bytes, Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  Meter& meter = slot.meter;
  if (!meter.since) meter.since = now;
  advance(meter, now);
  meter.bins[size_t(meter.bin % kBins)] += bytes;
  meter.inWindow += bytes;
  if (!slot.heard) {
    slot.heard = true;
    firstByte_ = (firstByte_ + (now - slot.taken)) / 2;
  }
  Arrival arrival;
  const int64_t at = slot.next;
  slot.next += bytes;
  if (slot.racing >= 0) {
    Slot& holder = slots_[size_t(slot.racing)];
    if (slot.next <= holder.claim) {
      arrival.dropped = bytes;
    } else {
      // Passed: the holder ends with the read it has under way.
      const int64_t from = std::max(at, holder.claim);
      arrival.dropped = from - at;
      holder.range.last = from - 1;
      endRace(slot, from);
      count(slot, bytes - arrival.dropped);
    }
  } else if (slot.range.first > slot.range.last) {
    arrival.dropped = bytes;  // its holder finished first
  } else {
    count(slot, bytes);
  }
  const int64_t left = slot.range.last - std::max(slot.next, slot.range.first) + 1;
  arrival.readable = left <= 0 ? 0 : std::min(left, readCap(worker, now));
  slot.claim = slot.next + arrival.readable;
  return arrival;
}

void DownloadLedger::written(int worker) {
  Slot& slot = slots_[size_t(worker)];
  if (slot.racedBy >= 0) endRace(slots_[size_t(slot.racedBy)], slot.range.last + 1);
  writtenBytes_ += std::max<int64_t>(0, slot.range.last - slot.range.first + 1);
  slot.busy = false;
}

// A holder that leaves its range while raced leaves the racer the rest
// from where the racer stands.
void DownloadLedger::release(Slot& slot) {
  if (slot.racing >= 0) {
    endRace(slot, slot.range.last + 1);
  } else if (slot.racedBy >= 0) {
    Slot& racer = slots_[size_t(slot.racedBy)];
    slot.range.last = racer.next - 1;
    endRace(racer, racer.next);
  }
  received_ -= slot.kept;
  slot.kept = 0;
  slot.busy = false;
}

DownloadLedger::FailedTry DownloadLedger::failTry(int worker, Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  const int tries = int(retryPauses_.size()) + 1;
  if (slot.racing >= 0) {  // its holder still has the range
    FailedTry failed{slot.range, slot.tryNumber, tries, false};
    release(slot);
    return failed;
  }
  release(slot);  // a racer keeps the rest of it
  FailedTry failed{slot.range, slot.tryNumber, tries, slot.tryNumber >= tries};
  if (failed.last)
    fail();
  else if (slot.range.first <= slot.range.last)
    pending_.push_back(
        {slot.range, slot.tryNumber + 1, now + retryPauses_[size_t(slot.tryNumber - 1)]});
  return failed;
}

void DownloadLedger::giveBack(int worker) {
  Slot& slot = slots_[size_t(worker)];
  if (!slot.busy) return;
  const bool racing = slot.racing >= 0;
  release(slot);
  if (!racing && slot.range.first <= slot.range.last)
    pending_.push_back({slot.range, slot.tryNumber, Clock::time_point::min()});
}

void DownloadLedger::leave(int worker) {
  giveBack(worker);
  depart(slots_[size_t(worker)]);
}

void DownloadLedger::depart(Slot& slot) {
  if (slot.gone) return;
  slot.gone = true;
  --present_;
  if (present_ == 0 && !complete()) fail();
}

void DownloadLedger::fail() {
  if (state_ != State::stopped) state_ = State::failed;
}

void DownloadLedger::stop() {
  if (!halted()) state_ = State::stopped;
}

bool DownloadLedger::pause() {
  if (halted()) return false;
  state_ = State::paused;
  return true;
}

bool DownloadLedger::resume() {
  if (halted()) return false;
  state_ = State::running;
  return true;
}

}  // namespace pimsor::net
