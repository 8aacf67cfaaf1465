#pragma once
// Port: the downloader's target file, written block by block through
// short-lived views of one mapping instead of seek-and-write calls.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace pimsor::net {

class MappedFile {
 public:
  virtual ~MappedFile() = default;  // unmaps and closes
  // Gives the file its full size (reserving the disk space, so that a full
  // disk fails here and not in the middle of a copy) and maps it whole.
  virtual bool mapWhole(int64_t size) = 0;
  // Copies `count` bytes to `offset` through a view that lives only for the
  // copy; false when the view cannot be mapped.
  virtual bool write(int64_t offset, const char* data, size_t count) = 0;
};

// Creates the file for reading and writing, replacing an existing one;
// other readers and writers may open it meanwhile. Nothing on failure.
std::unique_ptr<MappedFile> createMappedFile(const std::filesystem::path& path);

}  // namespace pimsor::net
