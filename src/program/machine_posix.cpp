// Linux has no registry and no drive letters: the machine records nothing
// and the look finds nothing, but a pick is walked through the real files,
// so the program's handlers run the same in native tests.
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/files.h"
#include "program/machine.h"

namespace pimsor {

namespace {

namespace fs = std::filesystem;

class PosixMachine final : public Machine {
 public:
  std::optional<Text> registryText(Hive, RegistryView, const Text&, const Text&) const override {
    return std::nullopt;
  }
  std::vector<Text> registrySubkeys(Hive, RegistryView, const Text&, size_t) const override {
    return {};
  }
  Text programData() const override { return {}; }
  std::optional<Bytes> readSmallFile(const Text& path, size_t limit) const override {
    std::error_code ec;
    const auto size = fs::file_size(files::toNative(path), ec);
    if (ec || size > limit) return std::nullopt;
    return files::readAll(path);
  }
  std::vector<Drive> drives() const override { return {}; }
  // One tree, on a drive of its own.
  DriveKind driveKind(const Text& path) const override {
    return !path.empty() && path[0] == '/' ? DriveKind::Fixed : DriveKind::Missing;
  }

  bool isFile(const Text& path) const override {
    std::error_code ec;
    return fs::is_regular_file(files::toNative(path), ec);
  }
  std::optional<int64_t> lastWritten(const Text& path) const override {
    std::error_code ec;
    const auto time = fs::last_write_time(files::toNative(path), ec);
    if (ec) return std::nullopt;
    return time.time_since_epoch().count();
  }
  std::vector<Text> subfolders(const Text& folder, size_t limit) const override {
    std::vector<Text> names;
    std::error_code ec;
    for (fs::directory_iterator it(files::toNative(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
      if (names.size() == limit) break;
      if (!it->is_directory(ec)) continue;
      const auto u8 = it->path().filename().u8string();
      names.push_back(gbk(std::string(u8.begin(), u8.end())));
    }
    return names;
  }
  // Test folders are spelt as the test made them.
  Text spelling(const Text& folder) const override {
    std::error_code ec;
    return fs::is_directory(files::toNative(folder), ec) ? folder : Text();
  }
  std::shared_ptr<const Machine> share() const override { return std::make_shared<PosixMachine>(); }
};

}  // namespace

const Machine& localMachine() {
  static const PosixMachine machine;
  return machine;
}

}  // namespace pimsor
