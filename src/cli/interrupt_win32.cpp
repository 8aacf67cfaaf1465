#include <windows.h>

#include <atomic>

#include "cli/interrupt.h"

namespace pimsor::cli {
namespace {

std::atomic<bool> gInterrupted{false};

// Runs on a thread of its own that the console starts.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  gInterrupted = true;
  return TRUE;
}

}  // namespace

void catchInterrupt() {
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool interrupted() {
  return gInterrupted;
}

}  // namespace pimsor::cli
