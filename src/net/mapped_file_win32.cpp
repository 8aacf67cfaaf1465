#include <windows.h>

#include <cstring>

#include "base/win32/handles.h"
#include "net/mapped_file.h"

namespace pimsor::net {
namespace {

class Win32MappedFile final : public MappedFile {
 public:
  explicit Win32MappedFile(win32::UniqueFile file) : file_(std::move(file)) {}
  ~Win32MappedFile() override { mapping_.reset(); }  // before the file

  // The mapping sizes the file once; NTFS reserves the space here, so a full
  // disk fails now and not during a copy.
  bool mapWhole(int64_t size) override {
    if (size <= 0) return false;
    mapping_.reset(CreateFileMappingW(file_.get(), nullptr, PAGE_READWRITE,
                                      DWORD(uint64_t(size) >> 32),
                                      DWORD(uint64_t(size) & 0xFFFFFFFFu), nullptr));
    if (!mapping_) return false;
    size_ = size;
    return true;
  }

  bool write(int64_t offset, const char* data, size_t count) override {
    if (!mapping_ || offset < 0 || offset + int64_t(count) > size_) return false;
    static const int64_t granularity = [] {
      SYSTEM_INFO info;
      GetSystemInfo(&info);
      return int64_t(info.dwAllocationGranularity);
    }();
    int64_t start = offset - offset % granularity;
    SIZE_T span = SIZE_T(offset - start) + count;
    void* view = MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, DWORD(uint64_t(start) >> 32),
                               DWORD(uint64_t(start) & 0xFFFFFFFFu), span);
    if (!view) return false;
    std::memcpy(static_cast<char*>(view) + (offset - start), data, count);
    UnmapViewOfFile(view);
    return true;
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
