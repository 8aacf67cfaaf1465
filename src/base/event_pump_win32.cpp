#include <windows.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "base/event_pump.h"
#include "base/win32/handles.h"

namespace pimsor::pump {
namespace {

// Posted tasks wait in a queue; one private message wakes the GUI thread's
// message-only window, which drains the queue. Keeping the closures out of
// the message itself means a lost message never leaks one.
constexpr UINT kRunTasks = WM_APP + 0x51;

struct Queue {
  std::mutex lock;
  std::deque<std::function<void()>> tasks;
};

// Never destroyed: a worker may still post while the process ends, after
// static destructors have begun.
Queue& queue() {
  static Queue* q = new Queue;
  return *q;
}

std::atomic<HWND> gSink{nullptr};
// Timed tasks by timer id; only the GUI thread touches them.
std::map<UINT_PTR, std::function<void()>> gTimed;
UINT_PTR gNextTimer = 1;

void drain() {
  Queue& q = queue();
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(q.lock);
      if (q.tasks.empty()) return;
      task = std::move(q.tasks.front());
      q.tasks.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task's failure must not unwind through the window procedure.
    }
  }
}

LRESULT CALLBACK sinkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kRunTasks) {
    drain();
    return 0;
  }
  if (msg == WM_TIMER) {
    KillTimer(hwnd, wp);
    auto it = gTimed.find(wp);
    if (it == gTimed.end()) return 0;
    auto task = std::move(it->second);
    gTimed.erase(it);
    try {
      task();
    } catch (...) {
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void pumpOnce() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit for the real message loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

void bindGuiThread() {
  if (gSink) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = sinkProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PimsorTaskSink";
  RegisterClassW(&wc);
  gSink = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          wc.hInstance, nullptr);
}

void processPendingEvents() {
  pumpOnce();
}

void postAfter(int ms, std::function<void()> task) {
  UINT_PTR id = gNextTimer++;
  gTimed[id] = std::move(task);
  SetTimer(gSink, id, static_cast<UINT>(ms), nullptr);
}

void waitMicroseconds(int64_t count) {
  win32::UniqueHandle timer(CreateWaitableTimerW(nullptr, FALSE, nullptr));
  if (!timer) return;
  LARGE_INTEGER due;
  due.QuadPart = -count * 10;
  SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE);
  HANDLE h = timer.get();
  while (MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, 0xFF) != WAIT_OBJECT_0) pumpOnce();
}

void waitProcessingEvents(int ms) {
  waitMicroseconds(static_cast<int64_t>(ms) * 1000);
}

// A wake-up lost to a full message queue costs nothing: the next one that
// arrives drains every task.
void post(std::function<void()> task) {
  Queue& q = queue();
  {
    std::lock_guard lock(q.lock);
    q.tasks.push_back(std::move(task));
  }
  PostMessageW(gSink, kRunTasks, 0, 0);
}

}  // namespace pimsor::pump
