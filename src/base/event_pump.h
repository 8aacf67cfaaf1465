#pragma once
// The GUI thread's event pump. Long operations on the GUI thread call
// processPendingEvents() so the window stays responsive; worker threads
// never touch a window and hand work to the GUI thread with post().
#include <cstdint>
#include <functional>

namespace pimsor::pump {

// Handles every event already waiting on the calling thread, then returns.
void processPendingEvents();

// Waits `ms` milliseconds while handling events as they arrive.
void waitProcessingEvents(int ms);

// Waits `count` microseconds while handling the thread's events.
void waitMicroseconds(int64_t count);

// Queues `task` to run on the GUI thread (the thread that called
// bindGuiThread) and returns at once; safe from any thread, never blocks
// on the GUI thread. Tasks run in the order they were posted.
void post(std::function<void()> task);

// Runs `task` on the GUI thread once `ms` milliseconds have passed, while
// the thread goes on handling events. Call it from the GUI thread.
void postAfter(int ms, std::function<void()> task);

// Makes the calling thread the one that runs posted tasks.
void bindGuiThread();

}  // namespace pimsor::pump
