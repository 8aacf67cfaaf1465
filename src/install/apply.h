#pragma once
// Applying the selected skin and restoring the client's defaults.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "program/program.h"

namespace pimsor {

void onUseSkinClicked(Program& p);          // 图形按钮_使用皮肤
void onRestoreDefaultsClicked(Program& p);  // 超级按钮_恢复默认
// The overlay's ×: cancels a download under way, then closes the overlay.
void onStatusOverlayClosed(Program& p);
// 重新使用: lists the skin's package, already in the skin folder, again as
// 使用皮肤 would, with no download. A package gone or damaged meanwhile is
// a failure.
void reapplySkin(Program& p, const SkinChoice& skin);
// Binds the three, the × in place of the shell's plain close (so after
// bindShellHandlers).
void bindInstallHandlers(Program& p);

// The package being downloaded: fixed when the download starts, so that a
// later change of the selected skin cannot redirect its reports.
struct PackageDownload {
  Text package;  // C:\Skin\<skin>.zip, listed once complete
  Text partial;  // where the bytes arrive until then
};

// One download from the click to its end. The share is resolved and the
// file probed on a thread of its own, so the window stays responsive and
// the × works meanwhile; the downloader's workers follow. Everything they
// report reaches the GUI thread by pump::post. ProgramState::skinJob holds
// the one job there is; while it is set, no other starts.
struct SkinJob {
  SkinJob(PackageDownload download, net::Downloader& downloader)
      : download(std::move(download)), downloader(downloader) {}
  // The preparing thread is joined before anything it uses goes.
  ~SkinJob();
  SkinJob(const SkinJob&) = delete;
  SkinJob& operator=(const SkinJob&) = delete;

  // The preparing thread's last act; waits for it at most `limit`.
  void markPrepared();
  bool waitPrepared(std::chrono::milliseconds limit);

  const PackageDownload download;
  net::Downloader& downloader;  // the program's, which outlives the job
  std::atomic<bool> cancelled{false};
  std::thread preparing;

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool prepared_ = false;
};

// How long a cancel, a restore and the program's end wait for a download
// to stop.
inline constexpr std::chrono::milliseconds kStopWait{5000};

void startSkinDownload(Program& p);
// Cancels the download under way and waits at most `limit` for its threads
// to end; then deletes its partial file and forgets it. ClientZips.txt is
// not touched. True when no download runs any more; otherwise the job ends
// later by itself and its last report deletes the partial file.
bool endSkinJob(Program& p, std::chrono::milliseconds limit);

// A downloader report, on the GUI thread; reports of a job that is no
// longer the program's are dropped.
void onDownloadProgress(Program& p, const std::weak_ptr<SkinJob>& job, net::DownloadReport report,
                        int64_t received, int64_t total);
// The progress bar's position for a report: the percentage to the nearest
// hundredth, halves upward, in single precision, cut to a whole number.
int progressPosition(int64_t received, int64_t total);

}  // namespace pimsor
