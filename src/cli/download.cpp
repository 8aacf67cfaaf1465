// pimsor-cli download URL FILE [--connections N]: one download through the
// program's own downloader, with a text progress bar on standard error when
// that is a terminal.
// Exits 0 only when the file arrived complete (an empty file included),
// 130 when Ctrl+C cancelled it, 1 when it failed; no partial file is left.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/files.h"
#include "base/text.h"
#include "cli/command.h"
#include "cli/interrupt.h"
#include "net/downloader.h"

namespace pimsor::cli {
namespace {

using Clock = std::chrono::steady_clock;

std::string clockText(double seconds) {
  if (seconds < 0 || seconds > 359999) return "--:--";
  long s = long(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%02ld:%02ld", s / 60, s % 60);
  return text;
}

void drawBar(int64_t received, int64_t total, double seconds) {
  constexpr int kWidth = 30;
  double share = total > 0 ? double(received) / double(total) : 0;
  int filled = int(share * kWidth);
  std::string bar(size_t(filled), '#');
  bar.append(size_t(kWidth - filled), '-');
  double speed = seconds > 0 ? double(received) / seconds : 0;
  double left = speed > 0 ? double(total - received) / speed : -1;
  std::fprintf(stderr, "\r[%s] %5.1f%%  %7.2f MiB/s  %s left ", bar.c_str(), share * 100,
               speed / 1048576, clockText(left).c_str());
  std::fflush(stderr);
}

}  // namespace

int runDownload(const Args& args) {
  std::optional<std::string> url, file;
  int connections = 12;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--connections" && i + 1 < args.size()) {
      connections = std::atoi(args[++i].c_str());
      if (connections < 1 || connections > 64) {
        std::fprintf(stderr, "download: --connections takes 1 to 64\n");
        return 2;
      }
    } else if (!url) {
      url = args[i];
    } else if (!file) {
      file = args[i];
    } else {
      std::fprintf(stderr, "usage: pimsor-cli download URL FILE [--connections N]\n");
      return 2;
    }
  }
  if (!url || !file) {
    std::fprintf(stderr, "usage: pimsor-cli download URL FILE [--connections N]\n");
    return 2;
  }

  // The callback runs under the downloader's lock: it only records.
  std::atomic<int64_t> received{0}, total{0};
  std::mutex lock;
  std::condition_variable ended;
  std::optional<net::DownloadReport> finalReport;
  auto progress = [&](net::DownloadReport report, int64_t got, int64_t size) {
    if (report == net::DownloadReport::started || report == net::DownloadReport::progress) {
      received = got;
      total = size;
      return;
    }
    if (net::isFinal(report)) {
      std::lock_guard guard(lock);
      received = got;
      total = size;
      finalReport = report;
      ended.notify_all();
    }
  };

  Text path = gbk(*file);
  net::Downloader downloader;
  // Ctrl+C stops the download, the probe included, and the partial file
  // goes; the process ends only after that.
  cli::catchInterrupt();
  std::mutex watching;
  std::condition_variable over;
  bool finished = false;
  std::thread watcher([&] {
    std::unique_lock guard(watching);
    while (!over.wait_for(guard, std::chrono::milliseconds(50), [&] { return finished; })) {
      if (cli::interrupted()) {
        downloader.stop();
        return;
      }
    }
  });
  auto stopWatching = [&] {
    {
      std::lock_guard guard(watching);
      finished = true;
    }
    over.notify_all();
    watcher.join();
  };
  auto cancelled = [&] {
    files::removeFile(path);
    std::fprintf(stderr, "\ndownload: cancelled\n");
    return 130;
  };

  auto began = Clock::now();
  net::DownloadStart start = downloader.start(gbk(*url), path, progress, connections);
  if (start != net::DownloadStart::began) {
    stopWatching();
    if (cli::interrupted()) return cancelled();
    if (start == net::DownloadStart::emptyFile) {
      std::fprintf(stderr, "download: 0 bytes (the file is empty)\n");
      return 0;
    }
    std::fprintf(stderr, "download: cannot start (no answer, no size, too large or no file)\n");
    return 1;
  }
  // A bar redrawn with carriage returns only garbles a log or a pipe.
  const bool drawing = cli::stderrIsTerminal();
  std::unique_lock guard(lock);
  while (!finalReport) {
    ended.wait_for(guard, std::chrono::milliseconds(200));
    double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    if (drawing) drawBar(received, total, seconds);
  }
  net::DownloadReport report = *finalReport;
  guard.unlock();
  // The report came after the file was closed; this joins the last worker.
  downloader.wait(std::chrono::hours(1));
  stopWatching();
  double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  if (drawing) std::fprintf(stderr, "\n");
  if (report == net::DownloadReport::finished) {
    std::fprintf(stderr, "download: %lld bytes in %.2f s\n", static_cast<long long>(total.load()),
                 seconds);
    return 0;
  }
  if (report == net::DownloadReport::stopped) return cancelled();
  // A partial file must not pass for the download.
  files::removeFile(path);
  std::fprintf(stderr, "download: failed after %lld bytes\n",
               static_cast<long long>(received.load()));
  return 1;
}

}  // namespace pimsor::cli
