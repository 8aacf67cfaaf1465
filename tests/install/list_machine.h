#pragma once
// What the tests of the client's list and of the restore share: a client
// folder, the skin folder and the record in a folder of the test's own,
// and the skins they name.
#include <filesystem>
#include <vector>

#include "base/failures.h"
#include "base/files.h"
#include "install/client_zips.h"
#include "install/record.h"
#include "program/state.h"
#include "support/faulty_disk.h"
#include "support/temp_dir.h"

namespace pimsor {

inline const SkinChoice ahri3{"Ahri", 3}, ahri5{"Ahri", 5}, garen2{"Garen", 2};

inline SkinList add(const SkinChoice& skin, SkinList skins) {
  return withSkin(std::move(skins), skin);
}

// A client folder, the skin folder and the record, all in a folder of the
// test's own; the log goes there too.
struct ListMachine {
  test::TempDir tmp;
  test::FaultyDisk disk;
  Paths paths;
  ListMachine() {
    paths.skinFolder = tmp.text("Skin");
    failures::useFile(tmp.path() / "logs" / "pimsor.log");
  }
  ~ListMachine() { failures::useFile({}); }
  ClientZipsFile client(const Text& folder) {
    return {tmp.text(folder + "\\Game\\ClientZips.txt"), paths.skinFolder};
  }
  // Packages the program downloaded.
  void download(const std::vector<Text>& names) {
    Record record = loadRecord(disk, paths.skinFolder).value();
    for (const Text& name : names) {
      tmp.writeFile("Skin\\" + name, "PK " + name);
      record.addPackage({name, 3, "00"});
    }
    ASSERT_TRUE(saveRecord(disk, paths.skinFolder, record));
  }
  Bytes bytes(const Text& path) { return files::readAll(path); }
  std::vector<std::filesystem::path> backups() {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(tmp.path() / "logs" / "backup", ec))
      found.push_back(entry.path());
    return found;
  }
};

}  // namespace pimsor
