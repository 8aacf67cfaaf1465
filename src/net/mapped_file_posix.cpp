#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "net/mapped_file.h"

// On Linux a range's view is a small window of memory that goes to the file
// (with pwrite) each time it fills. Pages of a shared file mapping cost, on
// ext4, a fault, a zeroing and buffer bookkeeping each: measured on 256 MiB,
// about three times the CPU of these writes, or, where the kernel maps
// whole 2 MiB folios, 2 MiB of resident memory per range being filled.
namespace pimsor::net {
namespace {

constexpr size_t kWindow = 65536;

class PosixView final : public BlockView {
 public:
  PosixView(int fd, int64_t offset, size_t count) : fd_(fd), offset_(offset), left_(count) {}

  char* room(size_t& size) override {
    size = std::min(kWindow - filled_, left_ - filled_);
    return window_ + filled_;
  }

  void advance(size_t count) override {
    filled_ += count;
    if (filled_ == kWindow) flush();
  }

  bool finish() override {
    flush();
    return ok_;
  }

 private:
  void flush() {
    for (size_t done = 0; ok_ && done < filled_;) {
      ssize_t n = ::pwrite(fd_, window_ + done, filled_ - done, off_t(offset_));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok_ = false;
        break;
      }
      done += size_t(n);
      offset_ += n;
    }
    left_ -= filled_;
    filled_ = 0;
  }

  int fd_;
  int64_t offset_;  // of the window's first byte in the file
  size_t left_;     // bytes of the range from the window on
  size_t filled_ = 0;
  bool ok_ = true;
  char window_[kWindow];
};

class PosixMappedFile final : public MappedFile {
 public:
  explicit PosixMappedFile(int fd) : fd_(fd) {}
  ~PosixMappedFile() override { ::close(fd_); }

  // posix_fallocate rather than ftruncate: a sparse file would turn a full
  // disk into a failed write in the middle of a range.
  bool mapWhole(int64_t size) override {
    if (size <= 0 || ::posix_fallocate(fd_, 0, off_t(size)) != 0) return false;
    size_ = size;
    return true;
  }

  // Straight from the caller's buffer: no window in between.
  bool write(int64_t offset, const char* data, size_t count) override {
    if (offset < 0 || offset + int64_t(count) > size_) return false;
    while (count > 0) {
      ssize_t n = ::pwrite(fd_, data, count, off_t(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      offset += n;
      count -= size_t(n);
    }
    return true;
  }

  std::unique_ptr<BlockView> view(int64_t offset, size_t count) override {
    if (offset < 0 || count == 0 || offset + int64_t(count) > size_) return nullptr;
    return std::make_unique<PosixView>(fd_, offset, count);
  }

 private:
  int fd_;
  int64_t size_ = 0;
};

}  // namespace

std::unique_ptr<MappedFile> createMappedFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixMappedFile>(fd);
}

}  // namespace pimsor::net
