#include <csignal>

#include <atomic>

#include "cli/interrupt.h"

namespace pimsor::cli {
namespace {

std::atomic<bool> gInterrupted{false};  // lock-free, so a signal handler may set it

extern "C" void onInterrupt(int) {
  gInterrupted = true;
}

}  // namespace

void catchInterrupt() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() {
  return gInterrupted;
}

}  // namespace pimsor::cli
