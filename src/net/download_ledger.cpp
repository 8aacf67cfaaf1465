#include "net/download_ledger.h"

#include <algorithm>

namespace pimsor::net {

DownloadLedger::DownloadLedger(int64_t size, int workers,
                               std::vector<std::chrono::milliseconds> retryPauses)
    : size_(size),
      retryPauses_(std::move(retryPauses)),
      slots_(size_t(std::max(workers, 1))),
      present_(std::max(workers, 1)) {
  const int64_t share = (size + present_ - 1) / present_;
  const int64_t rangeSize = std::clamp(share, kMinRangeSize, kMaxRangeSize);
  for (int64_t first = 0; first < size; first += rangeSize)
    pending_.push_back(
        {{first, std::min(first + rangeSize, size) - 1}, 1, Clock::time_point::min()});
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
    return fetch(worker, taken.range, taken.tryNumber);
  }
  if (auto half = split()) return fetch(worker, *half, 1);
  if (!pending_.empty()) return {Next::Kind::wait, {}, 0, earliest};
  // A range in flight may yet come back, when its try fails or its worker
  // leaves: the job needs someone to take it then.
  for (const Slot& other : slots_)
    if (other.busy) return {Next::Kind::wait, {}, 0, Clock::time_point::max()};
  depart(slot);
  return {};
}

DownloadLedger::Next DownloadLedger::fetch(int worker, ByteRange range, int tryNumber) {
  Slot& slot = slots_[size_t(worker)];
  slot.busy = true;
  slot.range = range;
  slot.next = range.first;
  slot.tryNumber = tryNumber;
  return {Next::Kind::fetch, range, tryNumber, {}};
}

// The holder keeps what it may be reading now; the rest is halved, and the
// half is worth a request of its own only from 64 KiB on.
std::optional<ByteRange> DownloadLedger::split() {
  Slot* widest = nullptr;
  int64_t widestLeft = 0;
  for (Slot& slot : slots_) {
    if (!slot.busy) continue;
    int64_t left = slot.range.last - (slot.next + kReadSize) + 1;
    if (left > widestLeft) {
      widest = &slot;
      widestLeft = left;
    }
  }
  const int64_t half = widestLeft / 2;
  if (!widest || half < kMinRangeSize) return std::nullopt;
  ByteRange taken{widest->range.last - half + 1, widest->range.last};
  widest->range.last = taken.first - 1;
  return taken;
}

int64_t DownloadLedger::received(int worker, int64_t count) {
  Slot& slot = slots_[size_t(worker)];
  slot.next += count;
  received_ += count;
  return slot.range.last - slot.next + 1;
}

void DownloadLedger::written(int worker) {
  Slot& slot = slots_[size_t(worker)];
  writtenBytes_ += slot.range.last - slot.range.first + 1;
  slot.busy = false;
}

void DownloadLedger::release(Slot& slot) {
  received_ -= slot.next - slot.range.first;
  slot.busy = false;
}

DownloadLedger::FailedTry DownloadLedger::failTry(int worker, Clock::time_point now) {
  Slot& slot = slots_[size_t(worker)];
  const int tries = int(retryPauses_.size()) + 1;
  FailedTry failed{slot.range, slot.tryNumber, tries, slot.tryNumber >= tries};
  release(slot);
  if (failed.last)
    fail();
  else
    pending_.push_back(
        {slot.range, slot.tryNumber + 1, now + retryPauses_[size_t(slot.tryNumber - 1)]});
  return failed;
}

void DownloadLedger::giveBack(int worker) {
  Slot& slot = slots_[size_t(worker)];
  if (!slot.busy) return;
  release(slot);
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
