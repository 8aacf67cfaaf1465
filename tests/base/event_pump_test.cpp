// The event pump between worker threads and the GUI thread: every posted
// task runs on the GUI thread, in order per poster, and a worker that still
// posts while the process ends does no harm.
#include "base/event_pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace pimsor::pump {
namespace {

using namespace std::chrono_literals;

TEST(EventPump, TasksFromManyThreadsRunOnTheGuiThreadInTheirOrder) {
  bindGuiThread();
  const auto gui = std::this_thread::get_id();
  constexpr int kThreads = 6, kTasks = 500;
  std::map<int, std::vector<int>> seen;  // touched on the GUI thread only
  std::atomic<int> elsewhere{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < kTasks; ++i) {
        post([&, t, i] {
          if (std::this_thread::get_id() != gui) ++elsewhere;
          seen[t].push_back(i);
        });
        // Asking a worker to process events must not run GUI tasks on it.
        if (i % 50 == 0) processPendingEvents();
        if (i % 100 == 0) waitProcessingEvents(1);
      }
    });
  for (auto& w : workers) w.join();
  for (int i = 0; i < 200 && seen.size() < size_t(kThreads); ++i) waitProcessingEvents(10);
  waitProcessingEvents(20);
  EXPECT_EQ(elsewhere, 0);
  ASSERT_EQ(seen.size(), size_t(kThreads));
  for (auto& [t, order] : seen) {
    ASSERT_EQ(order.size(), size_t(kTasks)) << "thread " << t;
    for (int i = 0; i < kTasks; ++i) ASSERT_EQ(order[size_t(i)], i) << "thread " << t;
  }
}

TEST(EventPump, TimedTasksRunAfterTheirDelay) {
  bindGuiThread();
  auto began = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration ranAfter{};
  postAfter(60, [&] { ranAfter = std::chrono::steady_clock::now() - began; });
  for (int i = 0; i < 100 && ranAfter == decltype(ranAfter){}; ++i) waitProcessingEvents(10);
  EXPECT_GE(ranAfter, 55ms);
}

// Workers posting as fast as they can while the process ends: the queue
// outlives every static destructor, so the end is clean every time.
TEST(EventPumpDeathTest, PostingWhileTheProcessEndsIsHarmless) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int round = 0; round < 10; ++round) {
    EXPECT_EXIT(
        {
          for (int t = 0; t < 4; ++t)
            std::thread([] {
              for (;;) post([] {});
            }).detach();
          std::this_thread::sleep_for(20ms);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace pimsor::pump
