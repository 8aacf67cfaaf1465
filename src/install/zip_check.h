#pragma once
// Whether a skin package is a ZIP archive the game can read. A share that
// has expired answers with a web page, and a host may cut a file short or
// garble it; neither may be listed in the client's package list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace pimsor::zip {

enum class Verdict {
  sound,
  notAnArchive,    // no end-of-central-directory record closes the data
  badDirectory,    // the central directory is cut short, inconsistent or empty
  headerMismatch,  // a local header or data descriptor disagrees with the directory
  unsupported,     // encrypted, split, ZIP64, or neither stored nor deflated
  badData,         // an entry's data does not give its size and CRC-32
  unreadable,      // the file could not be opened or read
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

// Sound when the end record is found, the central directory agrees with
// every local header, the entries do not overlap, and every entry, stored
// or deflated, inflates to its recorded size and CRC-32. An archive without
// entries holds no skin and is not sound.
Verdict check(Source& archive);
Verdict checkBytes(std::string_view archive);
Verdict checkFile(const Text& path);

}  // namespace pimsor::zip
