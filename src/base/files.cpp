/*
 * Implements the portable file helpers over std::filesystem with error codes, so failures come
 * back as false or empty rather than as exceptions. Each path passes through toNative first, and
 * linking, flushing and replacing go to the per-platform parts. replaceAtomically writes a sibling
 * temp file, flushes it, then hands it to replaceKeeping, and removes the temp on any failure.
 * LocalDisk adapts read and replaceAtomically to the Disk interface.
 */
#include "base/files.h"

#include "base/disk.h"

#include <atomic>
#include <fstream>
#include <random>
#include <vector>
#include <system_error>

namespace pimsor::files {

namespace fs = std::filesystem;

bool exists(const Text& path) {
  std::error_code ec;
  return fs::exists(toNative(path), ec);
}

Bytes readAll(const Text& path) {
  std::ifstream in(toNative(path), std::ios::binary);
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeAll(const Text& path, std::string_view bytes) {
  std::ofstream out(toNative(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

bool replaceAtomically(const Text& path, std::string_view bytes) {
  // A name of its own per write, so that two writers never share one.
  static std::atomic<unsigned> counter{std::random_device{}()};
  // The counter starts at a random value and counts up per call, e.g. "ini.ini.pimsor-42" and then
  // "ini.ini.pimsor-43".
  Text temp = path + ".pimsor-" + std::to_string(counter++);
  if (!writeAll(temp, bytes) || !flushToDisk(temp)) {
    removeFile(temp);
    return false;
  }
  if (!replaceKeeping(toNative(temp), toNative(path))) {
    removeFile(temp);
    return false;
  }
  return true;
}

bool createFolder(const Text& path) {
  std::error_code ec;
  fs::create_directories(toNative(path), ec);
  return fs::is_directory(toNative(path), ec);
}

bool removeFile(const Text& path) {
  std::error_code ec;
  return fs::remove(toNative(path), ec);
}

bool flushToDisk(const Text& path) {
  return flushFile(toNative(path));
}

bool renameReplacing(const Text& from, const Text& to) {
  return moveReplacing(toNative(from), toNative(to));
}

namespace {

bool removeTreeAt(const fs::path& dir) {
  if (isLink(dir)) return removeLink(dir);
  std::error_code ec;
  // symlink_status does not follow links, so anything that is not a real folder goes to remove,
  // which reports false for a path that is already gone.
  if (!fs::is_directory(fs::symlink_status(dir, ec))) return fs::remove(dir, ec);
  bool ok = true;
  std::vector<fs::path> entries;
  // Entries are collected before any is removed, so the iterator never walks a folder that changes
  // under it. A failed entry is folded into ok and the walk goes on.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  for (const fs::path& entry : entries) ok = removeTreeAt(entry) && ok;
  return fs::remove(dir, ec) && ok;
}

}  // namespace

bool removeTree(const Text& path) {
  fs::path dir = toNative(path);
  std::error_code ec;
  // A path that is already gone counts as removed.
  if (!fs::exists(fs::symlink_status(dir, ec))) return true;
  return removeTreeAt(dir);
}

}  // namespace pimsor::files

namespace pimsor {

namespace {

class LocalDisk final : public Disk {
 public:
  files::FileRead read(const Text& path) override { return files::read(path); }
  bool replace(const Text& path, std::string_view bytes) override {
    return files::replaceAtomically(path, bytes);
  }
};

}  // namespace

Disk& localDisk() {
  static LocalDisk disk;
  return disk;
}

}  // namespace pimsor
