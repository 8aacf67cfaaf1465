// Installs the crash handler and then crashes on purpose:
//   crash_probe FOLDER main|worker|throw|abort|overflow|heaplock|loaderlock [TOGETHER]
// main and worker write to memory that is reserved but never committed
// (Wine may map page zero, so a null pointer need not fault); throw lets
// an exception leave a worker, which ends in std::terminate; abort calls
// abort on the main thread; overflow
// runs the main thread out of stack; heaplock and loaderlock crash like
// main while holding the process heap's lock or the loader's, as heap
// corruption or a DLL's start-up does. First it
// writes the crashing thread's id to FOLDER\thread.txt, and points the
// failure log, and so the reports, at FOLDER. TOGETHER names a semaphore
// (TOGETHER.ready) and an event (TOGETHER.go) of the test's: the probe
// releases the one once its handler is installed and crashes once the
// other lets it, so that probes started together take the same number.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/crash_report.h"
#include "base/failures.h"
#include "base/win32/handles.h"

// Deep enough to run out of stack; the volatile array keeps each frame.
int overflow(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  return depth < 1 << 30 ? overflow(depth + 1) + frame[0] : 0;
}

// The loader's lock, as a DLL's start-up runs under it.
void holdLoaderLock() {
  using Lock = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
  auto lock = reinterpret_cast<Lock>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrLockLoaderLock")));
  ULONG_PTR cookie = 0;
  if (lock) lock(0, nullptr, &cookie);
}

// Until the other probes are ready too; false when the test is not there.
bool waitForTheOthers(const std::wstring& together) {
  using pimsor::win32::UniqueHandle;
  UniqueHandle ready(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, (together + L".ready").c_str()));
  UniqueHandle go(OpenEventW(SYNCHRONIZE, FALSE, (together + L".go").c_str()));
  return ready && go && ReleaseSemaphore(ready.get(), 1, nullptr) &&
         WaitForSingleObject(go.get(), 60000) == WAIT_OBJECT_0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) return 2;
  const std::filesystem::path folder = argv[1];
  const std::wstring how = argv[2];
  pimsor::failures::useFile(folder / L"pimsor.log");
  pimsor::crash::installHandler();
  if (argc == 4 && !waitForTheOthers(argv[3])) return 3;

  auto crash = [&] {
    std::ofstream(folder / L"thread.txt") << GetCurrentThreadId();
    if (how == L"heaplock") HeapLock(GetProcessHeap());
    if (how == L"loaderlock") holdLoaderLock();
    if (how == L"throw") throw std::runtime_error("nobody catches this");
    if (how == L"abort") std::abort();
    if (how == L"overflow") overflow(1);
    auto* nowhere =
        static_cast<volatile int*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS));
    *nowhere = 1;
  };
  if (how != L"worker" && how != L"throw") {
    crash();
  } else {
    std::thread worker(crash);
    worker.join();
  }
  return 0;
}
