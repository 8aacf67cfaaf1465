#include <windows.h>

#include <cstring>

#include "base/win32/handles.h"
#include "net/mapped_file.h"

namespace pimsor::net {
namespace {

// The view of the block in the mapping: reads land in the file's pages.
class Win32View final : public BlockView {
 public:
  Win32View(void* base, size_t skip, size_t count)
      : base_(base), start_(static_cast<char*>(base) + skip), count_(count) {}
  ~Win32View() override { UnmapViewOfFile(base_); }
  char* room(size_t& size) override {
    size = count_ - filled_;
    return start_ + filled_;
  }
  void advance(size_t count) override { filled_ += count; }
  bool finish() override { return true; }  // the mapping writes the pages back

 private:
  void* base_;  // as mapped, from the allocation boundary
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

  // A piece of a read goes in by a positioned write: mapping and unmapping
  // a view for every 16 KiB would cost more than the copy (under Wine, two
  // server round trips each). The system cache keeps such writes and the
  // mapping of the same file coherent.
  bool write(int64_t offset, const char* data, size_t count) override {
    if (!mapping_ || offset < 0 || offset + int64_t(count) > size_) return false;
    while (count > 0) {
      OVERLAPPED at{};
      at.Offset = DWORD(uint64_t(offset) & 0xFFFFFFFFu);
      at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
      DWORD wrote = 0;
      const DWORD ask = DWORD(count < 0x40000000u ? count : 0x40000000u);
      if (!WriteFile(file_.get(), data, ask, &wrote, &at) || wrote == 0) return false;
      data += wrote;
      offset += wrote;
      count -= wrote;
    }
    return true;
  }

  // A view must begin on the allocation granularity (64 KiB); a split
  // range may begin anywhere, so its view begins that far before it.
  std::unique_ptr<BlockView> view(int64_t offset, size_t count) override {
    if (!mapping_ || offset < 0 || count == 0 || offset + int64_t(count) > size_) return nullptr;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const uint64_t from = uint64_t(offset) - uint64_t(offset) % system.dwAllocationGranularity;
    const size_t skip = size_t(uint64_t(offset) - from);
    void* base = MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, DWORD(from >> 32),
                               DWORD(from & 0xFFFFFFFFu), skip + count);
    if (!base) return nullptr;
    return std::make_unique<Win32View>(base, skip, count);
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
