#pragma once
// What the player's machine records of the game and holds on its drives:
// registry values, one small file, the drives and the folders on them.
// The search for the game folder asks only this, so that the whole
// decision runs natively against an in-memory machine. Paths are program
// texts in Windows form.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/text.h"

namespace pimsor {

enum class Hive { CurrentUser, LocalMachine };
// The registry's two views on 64-bit Windows; on 32-bit Windows both read
// the one registry.
enum class RegistryView { Bits32, Bits64 };
// Missing: no drive answers to the letter, or the path has no drive.
enum class DriveKind { Fixed, Removable, Network, Optical, Other, Missing };

struct Drive {
  Text root;  // "D:\"
  DriveKind kind;
};

class Machine {
 public:
  virtual ~Machine() = default;

  // A string value (an expandable one expanded); none where the key or the
  // value is missing or holds no text.
  virtual std::optional<Text> registryText(Hive hive, RegistryView view, const Text& key,
                                           const Text& name) const = 0;
  // The names of the key's subkeys, at most `limit`.
  virtual std::vector<Text> registrySubkeys(Hive hive, RegistryView view, const Text& key,
                                            size_t limit) const = 0;
  // %ProgramData%; empty where the machine has none.
  virtual Text programData() const = 0;
  // The whole file; none where it is missing, unreadable or larger than
  // `limit` bytes.
  virtual std::optional<Bytes> readSmallFile(const Text& path, size_t limit) const = 0;
  virtual std::vector<Drive> drives() const = 0;
  // The kind of drive the full path lies on, from the drive's type alone:
  // no medium or server is asked, so an empty card reader or a sleeping
  // NAS answers at once. A \\server\share path is a network one.
  virtual DriveKind driveKind(const Text& path) const = 0;

  virtual bool isFile(const Text& path) const = 0;
  // When the file was last written, as a count that only orders times.
  virtual std::optional<int64_t> lastWritten(const Text& path) const = 0;
  // The names of the folders directly inside `folder`, at most `limit`.
  virtual std::vector<Text> subfolders(const Text& folder, size_t limit) const = 0;
  // The folder as the drive spells it (long names, the case it was created
  // with, backslashes); empty where no such folder exists.
  virtual Text spelling(const Text& folder) const = 0;

  // A machine that answers as this one does and that a thread may keep for
  // as long as it runs, after whoever started it has gone.
  virtual std::shared_ptr<const Machine> share() const = 0;
};

// This machine: the registry and drives on Windows; on Linux the files
// alone, with nothing recorded and no drives.
const Machine& localMachine();

}  // namespace pimsor
