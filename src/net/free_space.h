#pragma once
// Port: the free space of the drive that holds a folder, so that a package
// larger than the drive can hold fails before anything is reserved.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace pimsor::net {

// Bytes the calling user may still write on the drive of `folder`; nothing
// when the system cannot tell (the folder missing, for one).
std::optional<int64_t> freeSpace(const std::filesystem::path& folder);

}  // namespace pimsor::net
