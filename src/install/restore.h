#pragma once
// 删除所有文件: every client list the record holds loses the program's
// lines, then the program's own files go, and nothing else. Also the
// taking over of an older version's skin folder, which kept no record.
#include <vector>

#include "base/disk.h"
#include "install/client_zips.h"
#include "program/state.h"

namespace pimsor {

struct RestoreResult {
  // The list of the client in use was not written (unreadable, held by the
  // game…): then nothing was deleted at all.
  ListWrite current = ListWrite::written;
  // Client folders of other recorded lists that could not be written (the
  // drive gone, the game open): the packages they name stay, and so does
  // the record of them.
  std::vector<Text> clientsLeft;
  // The program's files that could not be deleted (the game holds them);
  // still recorded, so that the next restore takes them.
  std::vector<Text> held;
  // Files in the skin folder that the program did not make, kept.
  int othersLeft = 0;
};

RestoreResult restoreDefaults(Disk& disk, const Paths& paths, const Text& clientZipsPath);
// What the player reads afterwards (GBK).
Text restoreMessage(const RestoreResult& result, const Paths& paths);

// A skin folder without a record was left by an older version: the
// packages that the client's list or ini.ini names are its downloads, and
// are recorded as such. Nothing happens where a record exists.
void adoptOlderPackages(Disk& disk, const Paths& paths, const Text& clientZipsPath,
                        const SkinList& recordedInUse);

}  // namespace pimsor
