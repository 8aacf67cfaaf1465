#pragma once
// The client's package list, Game\ClientZips.txt: the client's own
// packages, and after them the applied skin package. Lines end in CR LF;
// the last line has no line break.
#include <string_view>
#include <vector>

#include "base/text.h"

namespace pimsor {

// Where the list is, and the folder whose packages are the program's: a
// line naming a package there is a skin, every other package line is the
// client's own.
struct ClientZipsFile {
  Text path;        // <client>\Game\ClientZips.txt
  Text skinFolder;  // C:\Skin
};

// A list taken apart.
struct ClientZipsLines {
  // Every line naming a .zip package outside the skin folder, as written
  // and in order; the 33 packages the client ships with when there is none.
  std::vector<Text> own;
  // The last line naming a package in the skin folder; empty when none.
  Text skinPackage;
};

// Lines may end in CR LF, LF or CR; blank lines and lines that name no
// .zip package (garbage) are passed over. Case is ignored in both tests.
ClientZipsLines splitClientZips(std::string_view list, std::string_view skinFolder);
// The present list; a missing or unreadable one gives the 33 defaults.
ClientZipsLines readClientZips(const ClientZipsFile& list);

Bytes defaultClientZips(const std::vector<Text>& own);  // the own lines joined by CR LF
// The own lines, each followed by CR LF, then the package.
Bytes appliedClientZips(const std::vector<Text>& own, const Text& packagePath);
// The 33 packages the client ships with.
const std::vector<Text>& builtInClientPackages();

// Both keep the client's own lines of the present list and replace the
// file in one step: the game never reads a half-written list, and a failed
// write leaves the old list as it was.
bool writeDefaultClientZips(const ClientZipsFile& list);
bool writeClientZips(const ClientZipsFile& list, const Text& packagePath);

}  // namespace pimsor
