#pragma once
// Applying the selected skin and restoring the client's defaults.
#include <cstdint>

#include "program/program.h"

namespace pimsor {

void onUseSkinClicked(Program& p);   // 图形按钮_使用皮肤
void onRestoreDefaultsClicked(Program& p);  // 超级按钮_恢复默认
void bindInstallHandlers(Program& p);

// The package being downloaded: fixed when the download starts, so that a
// later change of the selected skin cannot redirect its reports.
struct PackageDownload {
  Text package;    // C:\Skin\<skin>.zip, listed once complete
  Text partial;    // where the bytes arrive until then
};

void startSkinDownload(Program& p);
// A downloader report, on the GUI thread.
void onDownloadProgress(Program& p, const PackageDownload& d, int32_t code, int64_t received,
                        int64_t total);
// The progress bar's position for a report: the percentage to the nearest
// hundredth, halves upward, in single precision, cut to a whole number.
int progressPosition(int64_t received, int64_t total);

}  // namespace pimsor
