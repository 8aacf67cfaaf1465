// Wraps fsync and rename: the program's own calls resolve to these at link
// time, and these pass them on to the C library.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>

#include "support/disk_calls.h"

namespace pimsor::test {
namespace {

// Guards the list, since the program may sync and rename from several threads.
std::mutex lock;
// A function-local static exists before the first wrapped call, whatever the order in which
// globals are constructed.
std::vector<DiskCall>& calls() {
  static std::vector<DiskCall> list;
  return list;
}

void note(DiskCall call) {
  std::lock_guard guard(lock);
  calls().push_back(std::move(call));
}

// The file behind a descriptor, read from /proc. readlink adds no NUL, so its length is used. The
// result is empty if the link cannot be read.
std::string pathOf(int fd) {
  char buffer[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

template <typename F>
F real(const char* name) {
  // RTLD_NEXT finds the next definition after this one, which is the C library's.
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// Returns a copy, so callers can inspect it without holding the lock.
std::vector<DiskCall> diskCalls() {
  std::lock_guard guard(lock);
  return calls();
}

void clearDiskCalls() {
  std::lock_guard guard(lock);
  calls().clear();
}

}  // namespace pimsor::test

extern "C" int fsync(int fd) {
  static auto next = pimsor::test::real<int (*)(int)>("fsync");
  int result = next(fd);
  // Only successful calls are recorded. The path is looked up while the descriptor is still open.
  if (result == 0) pimsor::test::note({"fsync", pimsor::test::pathOf(fd), {}});
  return result;
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static auto next = pimsor::test::real<int (*)(const char*, const char*)>("rename");
  int result = next(from, to);
  if (result == 0) pimsor::test::note({"rename", from, to});
  return result;
}
