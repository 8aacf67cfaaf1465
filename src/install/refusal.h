#pragma once
// Why a use of a skin, 重新使用 or a restore did not succeed, and what the
// player reads about it: one table from each cause to its text.
#include "install/client_zips.h"
#include "install/zip_check.h"
#include "net/downloader.h"

namespace pimsor {

enum class Refusal {
  failed,            // a transfer or a step that failed for no reason of the package's
  damaged,           // a cut or damaged archive
  expired,           // no archive at all: an expired share answers with a web page
  unsupported,       // a compression method or an encryption the game cannot read
  tooLarge,          // above max_package_bytes, max_inflated_bytes or the free space
  listNotWritable,   // ClientZips.txt cannot be replaced
  listUnrecognised,  // ClientZips.txt is not ANSI text
};

// The text, in UTF-8.
const char* refusalText(Refusal refusal);

// The refusal of a package the check did not find sound.
Refusal refusalOf(zip::Verdict verdict);
// The refusal of a download that did not begin.
Refusal refusalOf(net::DownloadStart start);
// The refusal of a list that was not written.
Refusal refusalOf(ListWrite write);

}  // namespace pimsor
