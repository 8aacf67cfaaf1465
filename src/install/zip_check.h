#pragma once
// Whether a skin package is a ZIP archive the game can read. A share that
// has expired answers with a web page, and a host may cut a file short or
// garble it; neither may be listed in the client's package list.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "net/deployment.h"

namespace pimsor::zip {

enum class Verdict {
  sound,
  notAnArchive,    // no end-of-central-directory record closes the data
  cutShort,        // starts as an archive does, but its end is missing
  badDirectory,    // the central directory is cut short, inconsistent or empty
  headerMismatch,  // a local header or data descriptor disagrees with the directory
  unsupported,     // encrypted, split, or neither stored nor deflated
  badData,         // an entry's data does not give its size and CRC-32
  unreadable,      // the file could not be opened or read
  tooLarge,        // the entries inflate to more than the limit in all
  cancelled,       // given up on request before the end
};

// What a check may cost: a few megabytes can inflate to terabytes.
struct Limits {
  int64_t maxInflatedBytes = deployment::kMaxInflatedBytes;
  // Looked at between pieces of data, so that a check can be given up.
  const std::atomic<bool>* cancelled = nullptr;
};

const char* describe(Verdict verdict);

// Random access to the archive's bytes.
class Source {
 public:
  virtual ~Source() = default;
  virtual int64_t size() const = 0;
  // Exactly `count` bytes from `offset`, or false.
  virtual bool read(int64_t offset, char* out, size_t count) = 0;
};

// Sound when the end record is found (with its ZIP64 record where there is
// one), the central directory agrees with every local header (ZIP64 fields
// read where they stand in for a 32-bit value), the entries do not overlap, and every entry, stored
// or deflated, inflates to its recorded size and CRC-32. An archive without
// entries holds no skin and is not sound. One whose entries' recorded sizes
// add up to more than `limits.maxInflatedBytes` is too large; no entry may
// inflate beyond its recorded size.
Verdict check(Source& archive, const Limits& limits = {});
Verdict checkBytes(std::string_view archive, const Limits& limits = {});
// `names`, when given, receives the entries' names of a sound archive.
Verdict checkFile(const Text& path, const Limits& limits = {}, std::vector<Text>* names = nullptr);

// The entries' names from the central directory alone, for a package that
// was checked when it was listed; none when the directory cannot be read.
std::optional<std::vector<Text>> entryNames(const Text& path);

// Whether two packages hold an entry of the same name: the game would load
// one of them only. Letter case is ignored and either slash is the same.
bool shareAnEntry(const std::vector<Text>& a, const std::vector<Text>& b);

}  // namespace pimsor::zip
