#pragma once
// The client's package list, Game\ClientZips.txt: the client's own
// packages, and after them one skin package per champion in use.
//
// The program owns only the lines that name a package it recorded in the
// skin folder (record.h), however they are spelt. Every other line is the
// client's or the player's and is kept as found: its bytes, its place, its
// own line break, blank lines and the final line break included.
#include <functional>
#include <string_view>
#include <vector>

#include "base/disk.h"
#include "base/text.h"
#include "install/record.h"
#include "program/skin_choice.h"

namespace pimsor {

// Where the list is, and the folder whose recorded packages are the
// program's. The list's folder (the client's Game folder) is where a
// relative line starts from.
struct ClientZipsFile {
  Text path;        // <client>\Game\ClientZips.txt
  Text skinFolder;  // C:\Skin
};

// The package a line names when it is one of `owned` (file names in the
// skin folder, "Ahri3.zip"), as the recorded name; empty otherwise. The
// line is resolved the way Windows resolves a path before it is judged:
// trailing blanks and control characters dropped, either slash, "\\.\"
// taken off, trailing dots and blanks of each part dropped, "." and ".."
// resolved, a relative path taken from the list's folder, ASCII letter case
// ignored (on GBK character boundaries). Under "\\?\" only the prefix is
// taken off, as Windows does.
Text programPackage(std::string_view line, const ClientZipsFile& list,
                    const std::vector<Text>& owned);

// One line as found, with its own line break ("\r\n", "\n" or "\r"; empty
// for a last line that has none).
struct ListEntry {
  Text text;
  Text ending;
  bool operator==(const ListEntry&) const = default;
};

// A list taken apart.
struct ClientZipsLines {
  // Every line that is not the program's, in order; the 33 packages the
  // client ships with when the list is missing or holds nothing else
  // (blanks only, or the program's lines only).
  std::vector<ListEntry> kept;
  // The skins the program's lines name, one per champion: a later line of
  // a champion wins, in its own place.
  SkinList skins;
  // The first line's break, which lines the program adds take; whether the
  // list ends with a line break.
  Text ending = "\r\n";
  bool finalBreak = false;
};

// Text in another encoding (UTF-16, with either byte-order mark) or with
// NUL bytes: its lines cannot be told apart and kept as written.
bool isAnsiText(std::string_view list);
// An ANSI list taken apart; an empty `list` is the client's default form.
ClientZipsLines splitClientZips(std::string_view list, const ClientZipsFile& where,
                                const std::vector<Text>& owned);
// The kept lines, then a line per skin, <skinFolder>\<id>.zip. The list
// ends with a line break exactly when the one it was read from did.
Bytes clientZipsBytes(const ClientZipsLines& lines, const SkinList& skins,
                      std::string_view skinFolder);
// The 33 packages the client ships with, and the form they make alone.
const std::vector<Text>& builtInClientPackages();
Bytes defaultClientZips();

// How a read or a write of the list went.
enum class ListWrite {
  written,
  unreadable,    // the list or the record is there but cannot be read
  unrecognised,  // the present list is not ANSI text; left as it is
  changing,      // it changed twice while it was being written: a patcher at work
  notBackedUp,   // the copy made before the first change could not be written
  notWritable,   // the game holds it, it is read-only, or Game may not be written
};

// The present list and the skins it names. A skin whose package is no
// longer in the skin folder is left out: the game cannot load it.
struct ListRead {
  ListWrite outcome = ListWrite::written;  // written: read in full
  files::FileRead found;
  ClientZipsLines lines;
};
ListRead readClientZips(Disk& disk, const ClientZipsFile& list, const Record& record);

// Rewrites the list with the program's lines naming `change(skins named
// now)`: read in full or nothing is written. Read again just before the
// replace; a list that changed meanwhile is written once more from its new
// content, and one that changes again is left alone (`changing`). The
// first write of a list the record does not hold copies the list as it was
// to the backup folder and records it. `skins` receives what the written
// list names (or the present list, where nothing needed writing).
using SkinChange = std::function<SkinList(const SkinList&)>;
ListWrite writeClientZips(Disk& disk, const ClientZipsFile& list, const SkinChange& change,
                          SkinList* skins = nullptr);

// What the list names: skins of packages still there.
SkinList skinsInList(Disk& disk, const ClientZipsFile& list);

}  // namespace pimsor
