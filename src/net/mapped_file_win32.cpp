#include <windows.h>

#include <cstring>

#include "base/win32/handles.h"
#include "net/mapped_file.h"

namespace pimsor::net {
namespace {

// The view of the block in the mapping: reads land in the file's pages.
class Win32View final : public BlockView {
 public:
  Win32View(void* start, size_t count) : start_(static_cast<char*>(start)), count_(count) {}
  ~Win32View() override { UnmapViewOfFile(start_); }
  char* room(size_t& size) override {
    size = count_ - filled_;
    return start_ + filled_;
  }
  void advance(size_t count) override { filled_ += count; }
  bool finish() override { return true; }  // the mapping writes the pages back

 private:
  char* start_;
  size_t count_;
  size_t filled_ = 0;
};

class Win32MappedFile final : public MappedFile {
 public:
  explicit Win32MappedFile(win32::UniqueFile file) : file_(std::move(file)) {}
  ~Win32MappedFile() override { mapping_.reset(); }  // before the file

  // The mapping sizes the file once; NTFS reserves the space here, so a full
  // disk fails now and not in the middle of a block.
  bool mapWhole(int64_t size) override {
    if (size <= 0) return false;
    mapping_.reset(CreateFileMappingW(file_.get(), nullptr, PAGE_READWRITE,
                                      DWORD(uint64_t(size) >> 32),
                                      DWORD(uint64_t(size) & 0xFFFFFFFFu), nullptr));
    if (!mapping_) return false;
    size_ = size;
    return true;
  }

  // Block starts are multiples of 2 MiB, and so of the allocation
  // granularity (64 KiB) that a view's offset must keep.
  std::unique_ptr<BlockView> view(int64_t offset, size_t count) override {
    if (!mapping_ || offset < 0 || count == 0 || offset + int64_t(count) > size_) return nullptr;
    void* start = MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, DWORD(uint64_t(offset) >> 32),
                                DWORD(uint64_t(offset) & 0xFFFFFFFFu), count);
    if (!start) return nullptr;
    return std::make_unique<Win32View>(start, count);
  }

 private:
  win32::UniqueFile file_;
  win32::UniqueHandle mapping_;
  int64_t size_ = 0;
};

}  // namespace

std::unique_ptr<MappedFile> createMappedFile(const std::filesystem::path& path) {
  win32::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0,
                                     nullptr));
  if (!file) return nullptr;
  return std::make_unique<Win32MappedFile>(std::move(file));
}

}  // namespace pimsor::net
