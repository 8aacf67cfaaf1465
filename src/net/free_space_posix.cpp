/*
 * Bytes free to unprivileged writers on the folder's file system, computed as available blocks
 * times fragment size.
 */
#include <sys/statvfs.h>

#include "net/free_space.h"

namespace pimsor::net {

std::optional<int64_t> freeSpace(const std::filesystem::path& folder) {
  struct statvfs drive {};
  if (::statvfs(folder.c_str(), &drive) != 0) return std::nullopt;
  return int64_t(drive.f_bavail) * int64_t(drive.f_frsize);
}

}  // namespace pimsor::net
