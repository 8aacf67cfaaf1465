#pragma once
// What the player reads about a refusal (the state's `Refusal`), and the
// refusal of each cause: one table from each cause to its text.
#include "install/client_zips.h"
#include "install/zip_check.h"
#include "net/downloader.h"
#include "program/state.h"

namespace pimsor {

// The text, in UTF-8.
const char* refusalText(Refusal refusal);
// The text of noSpace with the drive and what it lacks, in GBK:
// "磁盘空间不足：C 盘还需要 0.5 MB，请清理后重试。" (MB of 2^20 bytes, rounded
// up to a tenth, so that freeing what it says is enough).
Text noSpaceText(const SpaceShortfall& space);
// "C" for "c:\Skin"; empty for a folder without a drive letter.
Text driveLetter(const Text& folder);

// The refusal of a package the check did not find sound.
Refusal refusalOf(zip::Verdict verdict);
// The refusal of a download that did not begin.
Refusal refusalOf(net::DownloadStart start);
// The refusal of a list that was not written.
Refusal refusalOf(ListWrite write);

}  // namespace pimsor
