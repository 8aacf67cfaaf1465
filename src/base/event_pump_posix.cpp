#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "base/event_pump.h"

// Without a window system the only events are posted tasks; the native
// tests drive the handlers through them exactly as the GUI thread would.
namespace pimsor::pump {
namespace {

std::mutex gLock;
std::condition_variable gArrived;
std::deque<std::function<void()>> gQueue;
std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> gTimed;

// Moves the timed tasks that are due into the queue.
void promoteDue() {
  auto now = std::chrono::steady_clock::now();
  while (!gTimed.empty() && gTimed.begin()->first <= now) {
    gQueue.push_back(std::move(gTimed.begin()->second));
    gTimed.erase(gTimed.begin());
  }
}

bool runOne(std::unique_lock<std::mutex>& lock) {
  promoteDue();
  if (gQueue.empty()) return false;
  auto task = std::move(gQueue.front());
  gQueue.pop_front();
  lock.unlock();
  task();
  lock.lock();
  return true;
}

void runUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(gLock);
  for (;;) {
    while (runOne(lock)) {
    }
    auto wake = deadline;
    if (!gTimed.empty() && gTimed.begin()->first < wake) wake = gTimed.begin()->first;
    gArrived.wait_until(lock, wake, [] { return !gQueue.empty(); });
    if (!gQueue.empty() || std::chrono::steady_clock::now() < deadline) continue;
    promoteDue();
    if (gQueue.empty()) return;
  }
}

}  // namespace

void processPendingEvents() {
  std::unique_lock lock(gLock);
  while (runOne(lock)) {
  }
}

void waitProcessingEvents(int ms) {
  runUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

void waitMicroseconds(int64_t count) {
  runUntil(std::chrono::steady_clock::now() + std::chrono::microseconds(count));
}

void post(std::function<void()> task) {
  {
    std::lock_guard lock(gLock);
    gQueue.push_back(std::move(task));
  }
  gArrived.notify_all();
}

void postAfter(int ms, std::function<void()> task) {
  std::lock_guard lock(gLock);
  gTimed.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), std::move(task));
}

void bindGuiThread() {}

}  // namespace pimsor::pump
