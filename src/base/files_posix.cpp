#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/files.h"
#include "base/text.h"

namespace pimsor::files {

// Converted to UTF-8 first: a GBK trail byte may be 0x5C and must not be
// taken for a separator.
std::filesystem::path toNative(const Text& path) {
  std::string p = utf8(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return std::filesystem::path(p);
}

bool isLink(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec));
}

bool removeLink(const std::filesystem::path& p) { return ::unlink(p.c_str()) == 0; }

namespace {

bool syncPath(const std::filesystem::path& p, int flags) {
  int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

}  // namespace

// fsync through any descriptor writes the file's dirty pages, also those
// written through a mapping.
bool flushFile(const std::filesystem::path& p) {
  return syncPath(p, O_RDONLY);
}

// The new name is only durable once the folder holding it is synced too.
bool moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  std::filesystem::path folder = to.parent_path();
  return syncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace pimsor::files
