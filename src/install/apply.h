#pragma once
// Applying the selected skin and restoring the client's defaults.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "install/refusal.h"
#include "install/skin_entry.h"
#include "net/downloader.h"
#include "program/program.h"

namespace pimsor {

// How long a restore and the program's end wait for a download to stop.
inline constexpr std::chrono::milliseconds kStopWait{5000};
// How long the overlay's × waits for a job to end before it lets the job
// end by itself: a stop reaches every request within about that.
inline constexpr std::chrono::milliseconds kCancelWait{1000};

// The package being fetched: fixed when the job starts, so that a later
// change of the selected skin cannot redirect its reports.
struct PackageDownload {
  Text package;  // C:\Skin\<skin>.zip, listed once complete
  Text partial;  // where the bytes arrive until then
};

// One use of a skin from the click to its end. What may take long runs on
// the job's own thread, one step after another: checking a package already
// on the disk, resolving the share and probing the file, and, once the
// downloader's workers have brought every byte, checking the package. The
// window stays responsive and the × works meanwhile. Every outcome reaches
// the GUI thread by pump::post.
struct SkinJob {
  explicit SkinJob(PackageDownload download) : download(std::move(download)) {}
  // Cancels, and joins the job's thread before anything it uses goes.
  ~SkinJob();
  SkinJob(const SkinJob&) = delete;
  SkinJob& operator=(const SkinJob&) = delete;

  // Runs `step` on the job's thread, once the previous step has ended;
  // throws when no thread can be started.
  void run(std::function<void()> step);
  // Waits at most `limit` for the step under way to end.
  bool waitStep(std::chrono::milliseconds limit);
  void joinStep();

  const PackageDownload download;
  // The job's own: a cancelled job that is still ending holds nothing the
  // next one needs.
  net::Downloader downloader;
  std::atomic<bool> cancelled{false};
  // Where the package is shared; none for 重新使用, which never downloads.
  std::optional<ShareEntry> share;
  // Run on the GUI thread when 重新使用 finds the package missing or
  // damaged.
  std::function<void()> whenGone;
  // Set by the job's thread before its step ends; read on the GUI thread
  // once the step is joined.
  Refusal refusal = Refusal::failed;
  bool packageGone = false;

 private:
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool running_ = false;
};

// Owns the download job and the downloader, and handles 使用皮肤,
// 删除所有文件 and the overlay's ×, and lists a skin again for 重新使用.
// One job runs at a time: a click while one runs changes nothing. Every write of the client's list
// records the package it names in ini.ini and runs Program::listWritten.
class Installer {
 public:
  explicit Installer(Program& p) : p_(p) {}
  Installer(const Installer&) = delete;
  Installer& operator=(const Installer&) = delete;

  // Binds the three, the × in place of the shell's plain close (so after
  // bindShellHandlers).
  void bind();
  void onUseSkinClicked();          // 图形按钮_使用皮肤
  void onRestoreDefaultsClicked();  // 超级按钮_恢复默认
  void onStatusOverlayClosed();     // 透明标签_关闭: cancels, then closes
  // Lists the skin's package again, as 使用皮肤 lists one already there,
  // and never downloads. Where the package is gone or damaged meanwhile,
  // the list stays, the overlay closes and `whenGone` runs.
  void reapply(const SkinChoice& skin, std::function<void()> whenGone = {});
  // Cancels the job under way and waits at most `limit` for its threads to
  // end; then deletes its partial file and forgets it. ClientZips.txt is
  // not touched. True when no job runs any more; otherwise the job ends
  // later by itself and its last report deletes the partial file.
  bool endJob(std::chrono::milliseconds limit);
  bool busy() const { return bool(job_); }
  // Whether a download runs, the job's or one still ending after a ×.
  bool downloading() const;

  // What the job's thread hands back, on the GUI thread.
  enum class Outcome { began, listable, noAddress, failed, cancelled };
  void onStepDone(const std::weak_ptr<SkinJob>& job, Outcome outcome);
  // A downloader report, on the GUI thread; reports of a job that is no
  // longer the installer's are dropped.
  void onDownloadProgress(const std::weak_ptr<SkinJob>& job, net::DownloadReport report,
                          int64_t received, int64_t total);

 private:
  void openOverlay();
  // Without a share, only a package already on the disk is listed.
  void startJob(const Text& skinId, const std::optional<ShareEntry>& share,
                std::function<void()> whenGone = {});
  void finish(SkinJob& job);  // checks the complete package off the GUI thread
  void listPackage(const SkinJob& job);
  void endFailed(const SkinJob& job);
  void endCancelled(SkinJob& job);
  void forgetJob();
  // A cancelled job that outlived the ×'s wait ends by itself; then its
  // partial file goes.
  bool leaving(const std::shared_ptr<SkinJob>& job) const;
  void endLeaving(const std::shared_ptr<SkinJob>& job);
  void showFailure(Refusal refusal);
  void setStatus(const char* utf8Text);
  void showStatusThenClose(const char* utf8Text);
  void showProgressLines(bool shown);
  // Closes the overlay after `ms`, unless it has been opened again meanwhile.
  void closeOverlayAfter(int ms);

  Program& p_;
  // Shares (link, code) whose package this run found in a format the game
  // cannot read: asking again would only bring the same package.
  std::set<std::pair<Text, Text>> unsupportedShares_;
  std::shared_ptr<SkinJob> job_;
  std::vector<std::shared_ptr<SkinJob>> leaving_;
  int overlayOpenings_ = 0;
};

// The progress bar's position for a report: the percentage to the nearest
// hundredth, halves upward, in single precision, cut to a whole number.
int progressPosition(int64_t received, int64_t total);

// The line under the bar: "已下载 3.2 MB / 5.0 MB" (MB of 2^20 bytes, one
// decimal, rounded down so that a download shows its full size only once
// complete); without the total where the size is unknown.
Text downloadedText(int64_t received, int64_t total);

}  // namespace pimsor
