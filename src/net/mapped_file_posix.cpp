#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "net/mapped_file.h"

namespace pimsor::net {
namespace {

constexpr int64_t kWindow = 262144;

class PosixMappedFile final : public MappedFile {
 public:
  explicit PosixMappedFile(int fd) : fd_(fd) {}
  ~PosixMappedFile() override { ::close(fd_); }

  // posix_fallocate rather than ftruncate: a sparse file would turn a full
  // disk into SIGBUS during a copy.
  bool mapWhole(int64_t size) override {
    if (size <= 0 || ::posix_fallocate(fd_, 0, off_t(size)) != 0) return false;
    size_ = size;
    return true;
  }

  // Copied through views of at most 256 KiB, each unmapped at once: a view
  // keeps its pages in the process's memory while it lives, and twelve
  // workers finishing 2 MiB blocks together would otherwise hold 24 MiB.
  bool write(int64_t offset, const char* data, size_t count) override {
    if (offset < 0 || offset + int64_t(count) > size_) return false;
    static const int64_t page = ::sysconf(_SC_PAGESIZE);
    while (count > 0) {
      int64_t start = offset - offset % page;
      size_t piece = std::min(count, size_t(kWindow - (offset - start)));
      size_t span = size_t(offset - start) + piece;
      void* view = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, off_t(start));
      if (view == MAP_FAILED) return false;
      std::memcpy(static_cast<char*>(view) + (offset - start), data, piece);
      ::munmap(view, span);
      offset += int64_t(piece);
      data += piece;
      count -= piece;
    }
    return true;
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
