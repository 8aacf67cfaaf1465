/*
 * Bytes free to the calling user on the folder's drive, or nothing when GetDiskFreeSpaceExW fails.
 */
#include <windows.h>

#include "net/free_space.h"

namespace pimsor::net {

std::optional<int64_t> freeSpace(const std::filesystem::path& folder) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return int64_t(available.QuadPart);
}

}  // namespace pimsor::net
