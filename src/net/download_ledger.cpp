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
// How long an idle connection's last rate still counts in the median.
constexpr auto kRateKept = std::chrono::seconds(5);
// A holder is judged by its last half second: a slowdown shows at once.
constexpr auto kRecent = std::chrono::milliseconds(500);
// Idle workers look again this often while parts are in flight: rates move.
constexpr auto kLookAgain = std::chrono::milliseconds(100);
// A holder is raced when it runs under this share of the median rate, or
// has brought nothing for kSilent.
constexpr double kRaceShare = 0.25;
constexpr auto kSilent = std::chrono::seconds(2);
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
  auto add = [this](int64_t first, int64_t end) {
    works_.push_back({});
    pending_.push_back({{first, end}, int(works_.size()) - 1, Clock::time_point::min()});
  };
  // As many parts as workers (where 64 KiB each allows) or as 2 MiB parts
  // need, whichever is more, all of one length give or take a byte, so that
  // all end together. The first is the probe's worker's: the probe's answer
  // brings its front, and the worker asks for its rest right after.
  const int64_t ofMost = (size + kMaxRangeSize - 1) / kMaxRangeSize;
  const int64_t ofWorkers = std::min<int64_t>(present_, size / kMinRangeSize);
  const int64_t count = ranged ? std::max<int64_t>({1, ofMost, ofWorkers}) : 1;
  const int64_t base = size / count;
  const int64_t longer = size % count;
  int64_t first = 0;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t length = base + (i < longer ? 1 : 0);
    add(first, first + length);
    first += length;
  }
}

std::vector<Span> DownloadLedger::writtenSpans() const {
  std::vector<Span> spans;
  for (auto [first, end] : written_) spans.push_back({first, end});
  return spans;
}

std::vector<Span> DownloadLedger::claims() const {
  std::vector<Span> all;
  for (const Slot& slot : slots_) all.insert(all.end(), slot.claims.begin(), slot.claims.end());
  return all;
}

// Whether [first, end) is written or claimed throughout.
bool DownloadLedger::covered(int64_t first, int64_t end) const {
  return uncovered(first, end).empty();
}

// The parts of [first, end) that nobody has written or claimed.
std::vector<Span> DownloadLedger::uncovered(int64_t first, int64_t end) const {
  std::vector<Span> taken;
  auto it = written_.upper_bound(first);
  if (it != written_.begin()) --it;
  for (; it != written_.end() && it->first < end; ++it)
    if (it->second > first) taken.push_back({it->first, it->second});
  for (const Slot& slot : slots_)
    for (const Span& c : slot.claims)
      if (c.end > first && c.first < end) taken.push_back(c);
  std::sort(taken.begin(), taken.end(),
            [](const Span& a, const Span& b) { return a.first < b.first; });
  std::vector<Span> free;
  int64_t at = first;
  for (const Span& t : taken) {
    if (t.first > at) free.push_back({at, std::min(t.first, end)});
    at = std::max(at, t.end);
    if (at >= end) break;
  }
  if (at < end) free.push_back({at, end});
  return free;
}

bool DownloadLedger::retrying() const {
  if (halted() || complete()) return false;
  for (const Pending& p : pending_)
    if (works_[size_t(p.work)].counted > 0) return true;
  for (const Slot& s : slots_)
    if (s.busy && !s.overtaken && works_[size_t(s.work)].counted > 0) return true;
  return false;
}

int64_t DownloadLedger::firstUnwritten(int64_t from, int64_t end) const {
  auto it = written_.upper_bound(from);
  if (it != written_.begin()) {
    --it;
    if (it->second > from) from = it->second;
  }
  return std::min(from, end);
}

DownloadLedger::Next DownloadLedger::take(int worker, Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  if (halted()) {
    depart(slot);
    return {};
  }
  if (state_ == State::paused) return {Next::Kind::wait, {}, 0, Clock::time_point::max()};
  // Parts go out from the front of the file; a part given back is taken
  // again once its pause is over.
  auto chosen = pending_.end();
  auto earliest = Clock::time_point::max();
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->ready > now)
      earliest = std::min(earliest, it->ready);
    else if (chosen == pending_.end() || it->span.first < chosen->span.first)
      chosen = it;
  }
  if (chosen != pending_.end()) {
    Pending taken = *chosen;
    pending_.erase(chosen);
    return fetch(worker, taken.span, taken.work, now);
  }
  if (auto relief = relieve(worker, now)) return *relief;
  if (!pending_.empty()) return {Next::Kind::wait, {}, 0, earliest};
  // A part in flight may yet come back, when its try fails or its worker
  // leaves, or become worth relieving: the job needs someone then.
  for (const Slot& other : slots_)
    if (other.busy)
      return {Next::Kind::wait, {}, 0, ranged_ ? now + kLookAgain : Clock::time_point::max()};
  depart(slot);
  return {};
}

DownloadLedger::Next DownloadLedger::fetch(int worker, Span span, int work, Clock::time_point now,
                                           bool race) {
  Slot& slot = slots_[size_t(worker)];
  slot.busy = true;
  slot.work = work;
  slot.tryNumber = works_[size_t(work)].counted + 1;
  slot.first = slot.next = span.first;
  slot.end = slot.answerEnd = span.end;
  slot.reading = span.first;
  slot.wrote = 0;
  slot.claims.clear();
  slot.overtaken = slot.countedEarly = false;
  slot.racing = slot.racedBy = -1;
  slot.taken = slot.lastByte = now;
  slot.heard = false;
  slot.meter = {};
  return {Next::Kind::fetch, {span.first, span.end - 1}, slot.tryNumber, {}, race};
}

int64_t DownloadLedger::answered(int worker, Answer answer, int64_t last, Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  if (answer == Answer::shorter) {
    slot.answerEnd = std::clamp(last + 1, slot.next, slot.answerEnd);
  } else if (answer == Answer::whole) {
    // The whole file comes on this connection: every other request stops
    // at once, and nothing more is relieved or given out.
    ranged_ = false;
    pending_.clear();
    for (int w = 0; w < int(slots_.size()); ++w) {
      if (w == worker) continue;
      Slot& other = slots_[size_t(w)];
      other.racing = other.racedBy = -1;
      if (other.busy) other.end = std::min(other.end, other.next);
    }
    slot.racing = slot.racedBy = -1;
    slot.first = slot.next = 0;
    slot.end = slot.answerEnd = size_;
  }
  const int64_t left = std::min(slot.end, slot.answerEnd) - slot.next;
  const int64_t readable = left <= 0 ? 0 : std::min(left, readCap(worker, now));
  slot.reading = slot.next + readable;
  return readable;
}

// Moves the window on to `now`: the bins it leaves behind are emptied.
void DownloadLedger::advance(Meter& meter, Clock::time_point now) {
  const int64_t bin = binOf(now);
  if (bin <= meter.bin) return;
  if (meter.bin < 0 || bin - meter.bin >= kBins) {
    meter.bins.fill(0);
  } else {
    for (int64_t b = meter.bin + 1; b <= bin; ++b) meter.bins[size_t(b % kBins)] = 0;
  }
  meter.bin = bin;
}

// The rate of the worker's request over the last `window` (at most 2 s),
// or since it was asked when that is shorter.
std::optional<double> DownloadLedger::workingRate(int worker, Clock::time_point now,
                                                  Clock::duration window) {
  Slot& slot = slots_[size_t(worker)];
  if (!slot.busy || now - slot.taken < kLeastMeasured) return std::nullopt;
  advance(slot.meter, now);
  const auto span = std::min<Clock::duration>(window, now - slot.taken);
  const int64_t bins = std::max<int64_t>(1, (span + kBinLength - Clock::duration(1)) / kBinLength);
  int64_t bytes = 0;
  for (int64_t b = 0; b < bins && b < kBins; ++b)
    bytes += slot.meter.bins[size_t((binOf(now) - b) % kBins)];
  return double(bytes) / seconds(span);
}

std::optional<double> DownloadLedger::rate(int worker, Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  if (slot.busy) {
    if (slot.overtaken) return std::nullopt;
    return workingRate(worker, now, kWindow);
  }
  if (slot.lastRate && now - slot.idleSince < kRateKept) return slot.lastRate;
  return std::nullopt;
}

std::optional<double> DownloadLedger::medianRate(Clock::time_point now) {
  std::vector<double> rates;
  for (int w = 0; w < int(slots_.size()); ++w)
    if (auto r = rate(w, now); r && *r > 0) rates.push_back(*r);
  if (rates.empty()) return std::nullopt;
  std::nth_element(rates.begin(), rates.begin() + std::ptrdiff_t(rates.size() / 2), rates.end());
  return rates[rates.size() / 2];
}

// Requests under way on a part that may still count against its tries.
int DownloadLedger::liveOn(int work) const {
  int live = 0;
  for (const Slot& s : slots_)
    if (s.busy && s.work == work && !s.overtaken) ++live;
  return live;
}

// A silent holder (nothing for 2 s, or for the last half second while
// others bring bytes) has its whole rest raced. Otherwise the part in flight
// that would end last gives up its far part when that ends it sooner, sized
// so that both end together; a holder that runs under a quarter of the
// median rate is judged by its own recent rate, so nearly all its rest goes,
// and the idle workers after it share that out in turn. A slow holder with
// nothing worth a part is raced. A holder whose read under way reaches the
// end of its part has nothing to give.
std::optional<DownloadLedger::Next> DownloadLedger::relieve(int worker, Clock::time_point now) {
  if (!ranged_) return std::nullopt;
  const auto median = medianRate(now);
  int silent = -1, slowest = -1;
  int64_t silentLeft = 0;
  int chosen = -1;
  double ends = 0;  // s from now, at the holder's own rate
  double holderRate = 0;
  const double f = seconds(firstByte_);
  auto mayRace = [&](const Slot& s) {
    return works_[size_t(s.work)].counted + liveOn(s.work) < tries();
  };
  for (int w = 0; w < int(slots_.size()); ++w) {
    Slot& s = slots_[size_t(w)];
    if (w == worker || !s.busy || s.overtaken || s.racing >= 0 || s.racedBy >= 0) continue;
    const int64_t stop = std::min(s.end, s.answerEnd);
    const int64_t left = stop - std::max(s.reading, s.next);
    if (left <= 0) continue;
    const auto recent = workingRate(w, now, kRecent);
    const bool measured = now - s.taken >= kRecent && recent;
    // Nothing for 2 s, or, beside others that bring bytes, nothing for the
    // last half second: its read under way may never end.
    if (now - (s.heard ? s.lastByte : s.taken) >= kSilent || (median && measured && *recent <= 0)) {
      if (mayRace(s) && stop - s.next > silentLeft) {
        silent = w;
        silentLeft = stop - s.next;
      }
      continue;
    }
    if (!median) continue;
    const bool slow = measured && *recent < kRaceShare * *median;
    const Work& work = works_[size_t(s.work)];
    double h;
    if (slow) {
      if (slowest < 0 && mayRace(s)) slowest = w;
      if (work.counted > 0)
        continue;  // raced, not split: a part split off would start its tries afresh
      h = *recent;
    } else if (measured && work.counted == 0) {
      h = workingRate(w, now, kWindow).value_or(*median);
    } else if (work.split && work.counted == 0) {
      h = *median;  // just split off a holder that was bringing bytes
    } else {
      continue;  // not yet known to bring bytes: a part split off would start its tries afresh
    }
    const double waiting = s.heard ? 0 : std::max(0.0, f - seconds(now - s.taken));
    const double t = h > 0 ? waiting + double(left) / h : std::numeric_limits<double>::infinity();
    if (chosen < 0 || t > ends) {
      chosen = w;
      ends = t;
      holderRate = h;
    }
  }
  auto race = [&](int holderIndex) {
    Slot& holder = slots_[size_t(holderIndex)];
    Next next = fetch(worker, {holder.next, holder.end}, holder.work, now, true);
    slots_[size_t(worker)].racing = holderIndex;
    holder.racedBy = worker;
    return next;
  };
  if (silent >= 0) return race(silent);
  if (chosen >= 0) {
    Slot& holder = slots_[size_t(chosen)];
    const double m = *median;
    const int64_t stop = std::min(holder.end, holder.answerEnd);
    const int64_t splittable = stop - std::max(holder.reading, holder.next);
    double part = holderRate > 0 ? (ends - f) / (1 / holderRate + 1 / m) : double(splittable);
    part = std::min(part, double(splittable));
    if (part >= double(kMinRangeSize) && ends > f + part / m) {
      const int64_t length = int64_t(part);
      const Span taken{stop - length, holder.end};
      holder.end = taken.first;
      holder.answerEnd = std::min(holder.answerEnd, holder.end);
      works_.push_back({0, true});
      return fetch(worker, taken, int(works_.size()) - 1, now);
    }
  }
  if (slowest >= 0) return race(slowest);
  return std::nullopt;
}

// A slow connection reads little at a time, so that what it has under way
// is little.
int64_t DownloadLedger::readCap(int worker, Clock::time_point now) {
  auto r = workingRate(worker, now, kWindow);
  if (!r || *r >= double(kReadSize) * 10) return kReadSize;
  return std::clamp(int64_t(*r / 10), kLeastRead, kReadSize);
}

// The request counts against its part's tries.
void DownloadLedger::count(Slot& slot) {
  Work& work = works_[size_t(slot.work)];
  work.counted = std::min(work.counted + 1, tries());
}

void DownloadLedger::unlink(Slot& slot) {
  if (slot.racing >= 0) slots_[size_t(slot.racing)].racedBy = -1;
  if (slot.racedBy >= 0) slots_[size_t(slot.racedBy)].racing = -1;
  slot.racing = slot.racedBy = -1;
}

DownloadLedger::Arrival DownloadLedger::received(int worker, int64_t bytes, Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  Meter& meter = slot.meter;
  advance(meter, now);
  meter.bins[size_t(meter.bin % kBins)] += bytes;
  if (!slot.heard) {
    slot.heard = true;
    firstByte_ = (firstByte_ + (now - slot.taken)) / 2;
  }
  slot.lastByte = now;
  Arrival arrival;
  arrival.at = slot.next;
  slot.next += bytes;
  if (!slot.overtaken && !halted()) {
    const int64_t until = std::min({slot.next, slot.end, slot.answerEnd});
    if (until > arrival.at) arrival.pieces = uncovered(arrival.at, until);
  }
  if (!arrival.pieces.empty() && slot.racing >= 0) {
    // Passed: the rest is the racer's, and the holder stops at once.
    Slot& holder = slots_[size_t(slot.racing)];
    unlink(slot);
    holder.end = std::min(holder.end, std::max(holder.next, arrival.pieces.front().first));
    holder.overtaken = true;
    if (holder.wrote < kTryWorth && !holder.countedEarly) {
      holder.countedEarly = true;
      count(holder);
    }
  }
  for (const Span& piece : arrival.pieces) {
    slot.claims.push_back(piece);
    slot.wrote += piece.length();
  }
  // A part that others have written up to its end has nothing more for
  // this worker: a racer its holder stayed ahead of, or the rest of a file
  // that came whole on another connection.
  const int64_t stop = std::min(slot.end, slot.answerEnd);
  int64_t left = stop - slot.next;
  if (slot.overtaken || halted() || (left > 0 && covered(slot.next, stop))) left = 0;
  arrival.readable = left <= 0 ? 0 : std::min(left, readCap(worker, now));
  slot.reading = slot.next + arrival.readable;
  return arrival;
}

void DownloadLedger::committed(int worker) {
  Slot& slot = slots_[size_t(worker)];
  for (const Span& c : slot.claims) {
    if (c.length() <= 0) continue;
    int64_t first = c.first, end = c.end;
    auto it = written_.lower_bound(first);
    if (it != written_.begin() && std::prev(it)->second == first) {
      --it;
      first = it->first;
      it = written_.erase(it);
    }
    if (it != written_.end() && it->first == end) {
      end = it->second;
      written_.erase(it);
    }
    written_[first] = end;
    writtenBytes_ += c.length();
  }
  slot.claims.clear();
}

void DownloadLedger::idle(int worker, Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  if (auto r = workingRate(worker, now, kWindow); r && !slot.overtaken) slot.lastRate = r;
  if (slot.heard) slot.idleSince = now;
  slot.claims.clear();
  slot.busy = false;
}

DownloadLedger::TryEnd DownloadLedger::endTry(int worker, Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  TryEnd ended{{0, -1}, slot.tryNumber, tries(), false, false};
  if (!slot.busy) return ended;
  if (slot.racing >= 0 || slot.overtaken) {
    // A racer its holder stayed ahead of counts nothing; an overtaken
    // holder was counted when it was passed.
    unlink(slot);
    ended.counted = slot.countedEarly;
    ended.overtaken = slot.overtaken;
    idle(worker, now);
    return ended;
  }
  const auto gaps = uncovered(slot.first, slot.end);
  const bool unfinished = !gaps.empty();
  const int64_t from = unfinished ? gaps.front().first : slot.end;
  const int racer = slot.racedBy;
  unlink(slot);
  ended.range = unfinished ? ByteRange{from, slot.end - 1} : ByteRange{0, -1};
  ended.counted = unfinished && slot.wrote < kTryWorth;
  if (ended.counted) count(slot);
  const Work& work = works_[size_t(slot.work)];
  idle(worker, now);
  if (!unfinished) return ended;
  // A racer that has not passed takes the rest over as it stands.
  if (racer >= 0) return ended;
  if (ended.counted && work.counted >= tries()) {
    ended.last = true;
    fail();
    return ended;
  }
  const auto ready = ended.counted ? now + retryPauses_[size_t(work.counted - 1)] : now;
  pending_.push_back({{from, slot.end}, slot.work, ready});
  return ended;
}

void DownloadLedger::giveBack(int worker) {
  Slot& slot = slots_[size_t(worker)];
  if (!slot.busy) return;
  const bool keep = slot.racing < 0 && !slot.overtaken && slot.racedBy < 0;
  unlink(slot);
  const int64_t from = firstUnwritten(slot.first, slot.end);
  slot.claims.clear();
  slot.busy = false;
  if (keep && from < slot.end)
    pending_.push_back({{from, slot.end}, slot.work, Clock::time_point::min()});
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
