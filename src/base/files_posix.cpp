#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>

#include "base/files.h"
#include "base/text.h"

namespace pimsor::files {

// Converted to UTF-8 first: a GBK trail byte may be 0x5C and must not be
// taken for a separator.
std::filesystem::path toNative(const Text& path) {
  std::string p = utf8(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return std::filesystem::path(p);
}

Text fromNative(const std::filesystem::path& path) {
  return gbk(path.string());
}

bool isLink(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec));
}

bool removeLink(const std::filesystem::path& p) { return ::unlink(p.c_str()) == 0; }

namespace {

bool syncPath(const std::filesystem::path& p, int flags) {
  int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

}  // namespace

// fsync through any descriptor writes the file's dirty pages, also those
// written through a mapping.
bool flushFile(const std::filesystem::path& p) {
  return syncPath(p, O_RDONLY);
}

// The new name is only durable once the folder holding it is synced too.
bool moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  std::filesystem::path folder = to.parent_path();
  return syncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
}

FileRead read(const Text& path) {
  int fd = ::open(toNative(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return {errno == ENOENT || errno == ENOTDIR ? ReadOutcome::missing : ReadOutcome::unreadable,
            {}};
  FileRead result{ReadOutcome::found, {}};
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = {ReadOutcome::unreadable, {}};
      break;
    }
    result.bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  return result;
}

bool createNew(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::string_view rest = bytes; ok && !rest.empty();) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) rest.remove_prefix(size_t(n));
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// A rename gives the file the new one's permissions: the old ones are put
// on the new file first.
bool replaceKeeping(const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat old {};
  if (::stat(to.c_str(), &old) == 0) ::chmod(from.c_str(), old.st_mode & 07777);
  return moveReplacing(from, to);
}

}  // namespace pimsor::files
