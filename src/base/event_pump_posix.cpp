#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "base/event_pump.h"

// Without a window system the only events are posted tasks; the native
// tests drive the handlers through them exactly as the GUI thread would.
namespace pimsor::pump {
namespace {

using Clock = std::chrono::steady_clock;

struct Pump {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<std::function<void()>> queue;
  std::multimap<Clock::time_point, std::function<void()>> timed;
  // The thread that runs tasks: the one bound, else the first to process
  // events. Any other thread only waits when it asks to process them.
  std::optional<std::thread::id> gui;
};

// Never destroyed: a worker may still post while the process ends, after
// static destructors have begun.
Pump& pump() {
  static Pump* p = new Pump;
  return *p;
}

bool onGuiThread(Pump& p) {
  if (!p.gui) p.gui = std::this_thread::get_id();
  return *p.gui == std::this_thread::get_id();
}

// Moves the timed tasks that are due into the queue.
void promoteDue(Pump& p) {
  auto now = Clock::now();
  while (!p.timed.empty() && p.timed.begin()->first <= now) {
    p.queue.push_back(std::move(p.timed.begin()->second));
    p.timed.erase(p.timed.begin());
  }
}

bool runOne(Pump& p, std::unique_lock<std::mutex>& lock) {
  promoteDue(p);
  if (p.queue.empty()) return false;
  auto task = std::move(p.queue.front());
  p.queue.pop_front();
  lock.unlock();
  try {
    task();
  } catch (...) {
    // As on Windows: a task's failure stays with the task.
  }
  lock.lock();
  return true;
}

void runUntil(Clock::time_point deadline) {
  Pump& p = pump();
  std::unique_lock lock(p.lock);
  if (!onGuiThread(p)) {
    lock.unlock();
    std::this_thread::sleep_until(deadline);
    return;
  }
  for (;;) {
    while (runOne(p, lock)) {
    }
    auto wake = deadline;
    if (!p.timed.empty() && p.timed.begin()->first < wake) wake = p.timed.begin()->first;
    p.arrived.wait_until(lock, wake, [&] { return !p.queue.empty(); });
    if (!p.queue.empty() || Clock::now() < deadline) continue;
    promoteDue(p);
    if (p.queue.empty()) return;
  }
}

}  // namespace

void processPendingEvents() {
  Pump& p = pump();
  std::unique_lock lock(p.lock);
  if (!onGuiThread(p)) return;
  while (runOne(p, lock)) {
  }
}

void waitProcessingEvents(int ms) {
  runUntil(Clock::now() + std::chrono::milliseconds(ms));
}

void waitMicroseconds(int64_t count) {
  runUntil(Clock::now() + std::chrono::microseconds(count));
}

void post(std::function<void()> task) {
  Pump& p = pump();
  {
    std::lock_guard lock(p.lock);
    p.queue.push_back(std::move(task));
  }
  p.arrived.notify_all();
}

void postAfter(int ms, std::function<void()> task) {
  Pump& p = pump();
  std::lock_guard lock(p.lock);
  p.timed.emplace(Clock::now() + std::chrono::milliseconds(ms), std::move(task));
}

void bindGuiThread() {
  Pump& p = pump();
  std::lock_guard lock(p.lock);
  p.gui = std::this_thread::get_id();
}

}  // namespace pimsor::pump
