#pragma once
// Port: the downloader's target file, sized once and filled range by range
// through views: each read of the network lands straight in the view of its
// range, with no buffer of the range's size in between.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

namespace pimsor::net {

// A view of one range of the file, filled front to back by one worker.
class BlockView {
 public:
  virtual ~BlockView() = default;  // unmaps; bytes not finished may be lost
  // Where the next bytes of the block go, with `size` set to how many fit
  // there: at least one until the block is full.
  virtual char* room(size_t& size) = 0;
  // `count` more bytes have been put at room().
  virtual void advance(size_t count) = 0;
  // Everything advanced over is in the file; false when it cannot be.
  virtual bool finish() = 0;
};

class MappedFile {
 public:
  virtual ~MappedFile() = default;  // closes; every view must be gone first
  // Gives the file its full size (reserving the disk space, so that a full
  // disk fails here and not in the middle of a range) and maps it.
  virtual bool mapWhole(int64_t size) = 0;
  // A view of the `count` bytes at `offset`; nothing when it cannot be
  // made. Views of disjoint ranges may be filled from different threads at
  // once.
  virtual std::unique_ptr<BlockView> view(int64_t offset, size_t count) = 0;
  // Puts `count` bytes at `offset` (through a view unless the platform has
  // a shorter way); false when they cannot be written. Disjoint writes may
  // run from different threads at once.
  virtual bool write(int64_t offset, const char* data, size_t count) {
    auto into = view(offset, count);
    if (!into) return false;
    while (count > 0) {
      size_t room = 0;
      char* at = into->room(room);
      size_t n = room < count ? room : count;
      std::memcpy(at, data, n);
      into->advance(n);
      data += n;
      count -= n;
    }
    return into->finish();
  }
};

// Creates the file for reading and writing, replacing an existing one;
// other readers and writers may open it meanwhile. Nothing on failure.
std::unique_ptr<MappedFile> createMappedFile(const std::filesystem::path& path);

}  // namespace pimsor::net
