/*
 * Keeps the failure log's path and appends timestamped lines to it, with every step under one
 * mutex. The path is chosen lazily: file() and record() take defaultFile() on first use unless
 * useFile() has set one before. An empty path makes record() write nothing. Before each write,
 * record() flattens line breaks, ends the line with CR LF, and renames the file to a ".1" sibling
 * when the line would take it past kFileLimit.
 */
#include "base/failures.h"

#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>

#include "base/text.h"

namespace pimsor::failures {
namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}

std::optional<std::filesystem::path>& chosen() {
  static std::optional<std::filesystem::path> path;
  return path;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  char text[32] = "";
  if (const std::tm* local = std::localtime(&now))  // under lock(): localtime is not reentrant
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  return text;
}

}  // namespace

std::filesystem::path file() {
  std::lock_guard guard(lock());
  if (!chosen()) chosen() = defaultFile();
  return *chosen();
}

void useFile(const std::filesystem::path& path) {
  std::lock_guard guard(lock());
  chosen() = path;
}

void record(const Text& what) {
  std::lock_guard guard(lock());
  if (!chosen()) chosen() = defaultFile();
  const std::filesystem::path& path = *chosen();
  if (path.empty()) return;
  std::string line = timestamp() + " " + utf8(what);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';  // one failure, one line
  line += "\r\n";

  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  uintmax_t size = std::filesystem::file_size(path, error);
  // A missing file sets error, so the first write never renames. For example, a 524,000-byte file
  // and a 300-byte line give 524,300 > 524,288, so the file becomes pimsor.log.1 before the line
  // goes to a new file.
  if (!error && size + line.size() > kFileLimit) {
    std::filesystem::path older = path;
    older += ".1";
    std::filesystem::rename(path, older, error);
  }
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(line.data(), std::streamsize(line.size()));
}

}  // namespace pimsor::failures
