// The downloader against the emulator's package host: exact copies, the
// ranges asked, the reports and their order, every way an answer can be
// wrong, and how it holds when one is wrong only for a while.
#include "net/downloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "base/failures.h"
#include "base/files.h"
#include "net/download_ledger.h"
#include "net/downloader_host.h"

namespace pimsor::net {
namespace {

using namespace std::chrono_literals;

struct Report {
  DownloadReport kind;
  int64_t received;
  int64_t total;
};

// Records every report. It runs under the downloader's lock, so it only
// appends and signals; it never waits for anyone.
class Recorder {
 public:
  ProgressCallback callback() {
    return [this](DownloadReport kind, int64_t received, int64_t total) {
      std::lock_guard guard(lock_);
      reports_.push_back({kind, received, total});
      changed_.notify_all();
    };
  }
  std::vector<Report> reports() const {
    std::lock_guard guard(lock_);
    return reports_;
  }
  // Waits until a report satisfies `done`; false after `limit`.
  template <typename P>
  bool waitFor(P done, std::chrono::seconds limit = 60s) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, limit,
                             [&] { return std::any_of(reports_.begin(), reports_.end(), done); });
  }
  bool waitForFinal() {
    return waitFor([](const Report& r) { return isFinal(r.kind); });
  }
  bool waitForReport(DownloadReport kind) {
    return waitFor([kind](const Report& r) { return r.kind == kind; });
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Report> reports_;
};

// Contents that show any misplaced byte: no two blocks look alike.
std::string fixture(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = char(x);
  }
  return bytes;
}

constexpr size_t kMiB = 1048576;

// Short limits, so that a test of every retry takes seconds, not minutes.
constexpr int kIdleMs = 1000;
DownloadTuning quick() {
  DownloadTuning tuning;
  tuning.timeouts = Timeouts{2000, kIdleMs};
  tuning.retryPauses = {10ms, 20ms, 40ms};
  return tuning;
}

class DownloaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = {{"empty.bin", ""},
              {"one.bin", fixture(1, 1)},
              {"two.bin", fixture(2 * kMiB, 2)},
              {"mib.bin", fixture(1 * kMiB, 3)},
              {"four.bin", fixture(4 * kMiB, 4)},
              {"five.bin", fixture(5 * kMiB, 5)},
              {"thirteen.bin", fixture(13 * kMiB, 13)}};
    host_ = new test::PackageHost(files_);
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(host_->running()) << "the package host did not start";
    failures::useFile(files::toNative(host_->outputPath("failures.log")));
    files::removeFile(host_->outputPath("failures.log"));
  }
  static std::string failureLog() { return files::readAll(host_->outputPath("failures.log")); }

  static const std::string& contents(const std::string& name) {
    for (const auto& [n, bytes] : files_)
      if (n == name) return bytes;
    throw std::runtime_error("no fixture " + name);
  }
  // Every request of a test carries its own tag, so the host's log tells
  // the tests apart.
  std::string tagged(std::string query) {
    static int serial = 0;
    std::string tag = "t=" + std::to_string(++serial);
    return query.empty() ? tag : query + "&" + tag;
  }
  static std::string pathOf(const std::string& url) { return url.substr(url.find("/files/")); }

  // The final report comes last; waiting joins the worker that made it.
  static void waitReleased(Downloader& d) {
    EXPECT_TRUE(d.wait(10s));
    EXPECT_FALSE(d.busy());
  }
  static size_t count(const std::vector<std::string>& ranges, const std::string& range) {
    return size_t(std::count(ranges.begin(), ranges.end(), range));
  }

  // started first, one final report last and no other final report.
  static void expectOneFinal(const std::vector<Report>& reports, DownloadReport last) {
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().kind, DownloadReport::started);
    EXPECT_EQ(reports.back().kind, last);
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const Report& r) { return isFinal(r.kind); }),
              1);
  }

  static inline std::vector<std::pair<std::string, std::string>> files_;
  static inline test::PackageHost* host_ = nullptr;
};

// Ranges of at most 2 MiB, one for each connection where the file allows;
// the probe asks for the first 64 KiB, and its connection asks for the
// rest of the first range right after. With
// one connection the rest go out in order. With more, an idle connection
// may relieve a range in flight, so only the first cut is sure.
TEST_F(DownloaderTest, CopiesFilesExactlyOverRangesForEveryConnection) {
  struct Case {
    std::string name;
    int connections;
    std::vector<std::string> firstCut;
    bool exact;  // nothing but the first cut was asked
  };
  const Case cases[] = {
      {"one.bin", 12, {"bytes=0-65535"}, true},
      {"four.bin", 1, {"bytes=0-65535", "bytes=65536-2097151", "bytes=2097152-4194303"}, true},
      {"five.bin",
       1,
       {"bytes=0-65535", "bytes=65536-1747626", "bytes=1747627-3495253", "bytes=3495254-5242879"},
       true},
      {"five.bin", 3, {"bytes=0-65535", "bytes=1747627-3495253", "bytes=3495254-5242879"}, false},
      {"five.bin", 12, {"bytes=0-65535", "bytes=436907-873813", "bytes=4805974-5242879"}, false},
      {"thirteen.bin",
       12,
       {"bytes=0-65535", "bytes=1135958-2271915", "bytes=12495531-13631487"},
       false},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " over " + std::to_string(c.connections));
    const std::string& source = contents(c.name);
    std::string url = host_->url(c.name, tagged(""));
    Text target = host_->outputPath(c.name);
    Recorder recorder;
    Downloader downloader;
    ASSERT_EQ(downloader.start(url, target, recorder.callback(), c.connections),
              DownloadStart::began);
    ASSERT_TRUE(recorder.waitForFinal());
    waitReleased(downloader);

    auto reports = recorder.reports();
    expectOneFinal(reports, DownloadReport::finished);
    const int64_t size = int64_t(source.size());
    EXPECT_EQ(reports.front().received, 0);
    EXPECT_EQ(reports.front().total, size);
    EXPECT_EQ(reports.back().received, size);
    // Between them only progress, one report per read of at most 16 KiB.
    int64_t before = 0;
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
      ASSERT_EQ(reports[i].kind, DownloadReport::progress);
      EXPECT_GT(reports[i].received, before);
      EXPECT_LE(reports[i].received - before, kReadSize);
      EXPECT_EQ(reports[i].total, size);
      before = reports[i].received;
    }
    EXPECT_EQ(before, size);
    EXPECT_TRUE(host_->downloaded(c.name) == source);

    auto asked = host_->rangesAsked(pathOf(url));
    if (c.exact) {
      EXPECT_EQ(asked, c.firstCut);
      continue;
    }
    for (const auto& range : c.firstCut)
      EXPECT_EQ(count(asked, range), 1u) << range << " " << ::testing::PrintToString(asked);
  }
}

// A server that ignores Range (Python's own http.server answers 200 with
// the whole file), one that says "Accept-Ranges: none", and one that names
// no total ("*"): the probe's answer brings the whole file over its one
// connection, checked against its length. Other framings of ranges serve
// as ranges.
TEST_F(DownloaderTest, ServersWithoutRangesOrTotalsStillServe) {
  struct Case {
    std::string name, query;
    size_t requests;  // 0: several, over ranges
  };
  // A "*" total that fills the probe's 64 KiB may hide more: the whole file
  // is asked for then.
  const Case cases[] = {
      {"mib.bin", "fault=ignore_range", 1}, {"five.bin", "fault=ignore_range", 1},
      {"five.bin", "fault=no_ranges", 1},   {"mib.bin", "total=star", 2},
      {"five.bin", "total=star", 2},        {"five.bin", "fault=chunked", 0},
      {"five.bin", "fault=no_length", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.query);
    std::string url = host_->url(c.name, tagged(c.query));
    Recorder recorder;
    Downloader downloader(quick());
    ASSERT_EQ(downloader.start(url, host_->outputPath(c.name), recorder.callback(), 12),
              DownloadStart::began);
    ASSERT_TRUE(recorder.waitForFinal());
    waitReleased(downloader);
    auto reports = recorder.reports();
    expectOneFinal(reports, DownloadReport::finished);
    EXPECT_EQ(reports.back().received, int64_t(contents(c.name).size()));
    EXPECT_TRUE(host_->downloaded(c.name) == contents(c.name));
    if (c.requests) {
      EXPECT_EQ(host_->requestsTo(pathOf(url)), c.requests);
    } else {
      EXPECT_GT(host_->requestsTo(pathOf(url)), 2u);
    }
  }
  EXPECT_TRUE(failureLog().empty()) << failureLog();
}

// A try that fails gives its bytes back, but the count shown holds until
// the next try has fetched them again: the bar never goes back.
TEST_F(DownloaderTest, TheCountShownNeverGoesBackOverAFailedTry) {
  for (const std::string query :
       {"fault=drop&at=1747627&times=1", "fault=ignore_range&cut=3000000&times=1"}) {
    SCOPED_TRACE(query);
    std::string url = host_->url("five.bin", tagged(query));
    Recorder recorder;
    Downloader downloader(quick());
    ASSERT_EQ(downloader.start(url, host_->outputPath("back.bin"), recorder.callback(), 1),
              DownloadStart::began);
    ASSERT_TRUE(recorder.waitForFinal());
    waitReleased(downloader);
    auto reports = recorder.reports();
    expectOneFinal(reports, DownloadReport::finished);
    int64_t before = 0;
    for (const auto& r : reports) {
      if (r.kind != DownloadReport::progress) continue;
      EXPECT_GE(r.received, before);  // the same again after a failed try
      before = r.received;
    }
    EXPECT_TRUE(host_->downloaded("back.bin") == contents("five.bin"));
  }
}

// Every start that fails says why in the failure log, once: an address
// that is neither http nor https (never asked for), a file that cannot be
// created, a size beyond the limit however many digits it has.
TEST_F(DownloaderTest, EveryFailureToStartIsLoggedOnce) {
  struct Case {
    std::string what, url, target, line;
    size_t requests;
  };
  const Case cases[] = {
      {"ftp address", "ftp://127.0.0.1/five.bin", "ftp.bin",
       "download: the address is not http or https", 0},
      {"folder missing", host_->url("five.bin", tagged("")), "nowhere/five.bin",
       "download: cannot create ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files::removeFile(host_->outputPath("failures.log"));
    Recorder recorder;
    Downloader downloader(quick());
    EXPECT_EQ(downloader.start(c.url, host_->outputPath(c.target), recorder.callback(), 12),
              DownloadStart::failed);
    std::string log = failureLog();
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    if (c.requests == 0) continue;
    EXPECT_EQ(host_->requestsTo(pathOf(c.url)), c.requests);
  }
}

TEST_F(DownloaderTest, EmptyFileIsCreatedWithoutReports) {
  Recorder recorder;
  Downloader downloader;
  EXPECT_EQ(downloader.start(host_->url("empty.bin", tagged("")), host_->outputPath("empty.bin"),
                             recorder.callback(), 12),
            DownloadStart::emptyFile);
  EXPECT_EQ(host_->downloaded("empty.bin"), std::optional<Bytes>(""));
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(recorder.reports().empty());
}

TEST_F(DownloaderTest, StartFailsWithoutReportsAndWithoutFile) {
  struct Case {
    std::string what, url, target;
  };
  const Case cases[] = {
      {"whole file without length",
       host_->url("five.bin", tagged("fault=ignore_range&framing=chunked")), "chunked.bin"},
      {"probe 404", host_->url("five.bin", tagged("fault=not_found")), "notfound.bin"},
      {"missing file", host_->url("missing.bin", tagged("")), "missing.bin"},
      {"nobody listening", "http://127.0.0.1:1/files/five.bin", "closed.bin"},
      {"no address", "", "noaddress.bin"},
      {"folder missing", host_->url("five.bin", tagged("")), "nowhere/five.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder recorder;
    Downloader downloader(quick());
    EXPECT_EQ(downloader.start(c.url, host_->outputPath(c.target), recorder.callback(), 12),
              DownloadStart::failed);
    EXPECT_FALSE(downloader.busy());
    EXPECT_FALSE(host_->downloaded(c.target).has_value());
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(recorder.reports().empty());
  }
  // A probe that fails is asked four times in all, like a block.
  std::string url = host_->url("five.bin", tagged("fault=not_found"));
  Recorder recorder;
  Downloader downloader(quick());
  EXPECT_EQ(downloader.start(url, host_->outputPath("probe.bin"), recorder.callback(), 12),
            DownloadStart::failed);
  for (int i = 0; i < 100 && host_->requestsTo(pathOf(url)) < 4; ++i)
    std::this_thread::sleep_for(10ms);  // the host logs once it has answered
  EXPECT_EQ(host_->requestsTo(pathOf(url)), 4u);
  EXPECT_NE(failureLog().find("download: probe, try 4 of 4: status 404"), std::string::npos)
      << failureLog();
}

// Each fault makes every answer to one range wrong; the download must fail
// with exactly one final report once that range has been asked four times.
// A fault in the body is shown over one connection: with more, another
// connection may relieve the range, and its holder then never reaches the
// fault, rightly. A wrong head fails whatever the relief. Over one or three
// connections five.bin is cut at 1747627 and 3495254, two.bin over three at
// 699051 and 1398102.
TEST_F(DownloaderTest, WrongAnswersFailTheDownloadAfterFourTries) {
  struct Case {
    std::string what, name, query;
    int connections;
    std::string start;  // where the wrong range begins: asked four times
  };
  const Case cases[] = {
      {"connection dropped after 1000 bytes", "five.bin", "cut=1000&over=3000000", 1, ""},
      {"short answer", "five.bin", "fault=short&at=1747627", 1, "1747627"},
      {"long answer", "five.bin", "fault=long&at=1747627", 1, "1747627"},
      {"long last range", "five.bin", "fault=long&at=3495254", 1, "3495254"},
      {"wrong Content-Range, right length", "five.bin", "fault=wrong_range&at=1747627", 3,
       "1747627"},
      {"200 with the range's bytes", "five.bin", "fault=error_page&status=200&at=1747627", 3,
       "1747627"},
      {"error page of the range's length", "two.bin", "fault=error_page&status=503&at=699051", 3,
       "699051"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string url = host_->url(c.name, tagged(c.query));
    Recorder recorder;
    Downloader downloader(quick());
    ASSERT_EQ(downloader.start(url, host_->outputPath(c.name), recorder.callback(), c.connections),
              DownloadStart::began);
    ASSERT_TRUE(recorder.waitForFinal());
    waitReleased(downloader);
    expectOneFinal(recorder.reports(), DownloadReport::failed);
    std::vector<std::string> starts;
    for (const auto& range : host_->rangesAsked(pathOf(url)))
      starts.push_back(range.substr(0, range.find('-')));
    if (!c.start.empty()) {
      EXPECT_EQ(count(starts, "bytes=" + c.start), 4u);
    } else {
      // Each try keeps its 1000 bytes and the next asks for the rest.
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(count(starts, "bytes=" + std::to_string(1747627 + 1000 * i)), 1u);
    }
    EXPECT_NE(failureLog().find("try 4 of 4"), std::string::npos) << failureLog();
  }
}

// The same faults, each on the first answer of a range only: the next try,
// on a new connection, brings what is missing, and the copy is exact. A
// fault in the body is shown over one connection, since a relief may
// rightly take the faulty part away; a wrong or missing head over three.
// Either way five.bin is cut at 1747627 and 3495254; the probe brings the
// first 64 KiB of the range at 0.
TEST_F(DownloaderTest, ARangeThatFailsOnceIsAskedAgainAndArrives) {
  struct Case {
    std::string what, query;
    int connections;
    std::string range;
  };
  const Case cases[] = {
      {"connection dropped mid-range", "fault=drop&at=1747627&times=1", 1, "1747627-"},
      {"short answer", "fault=short&at=1747627&times=1", 1, "1747627-"},
      {"long answer", "fault=long&at=3495254&times=1", 1, "3495254-"},
      {"stall after 64 KiB", "fault=stall&after=65536&at=1747627&times=1", 1, "1747627-"},
      {"drip after 64 KiB", "fault=drip&after=65536&at=1747627&times=1", 1, "1747627-"},
      {"the probe's body drips", "fault=drip&after=32768&at=probe&times=1", 3, "0-"},
      {"three answers drop at once", "fault=drop&times=3", 3, ""},
      {"wrong Content-Range", "fault=wrong_range&at=1747627&times=1", 3, "1747627-"},
      {"error page", "fault=error_page&status=503&at=1747627&times=1", 3, "1747627-"},
      {"stall before answering", "fault=stall_head&at=3495254&times=1", 3, "3495254-"},
      {"head drips", "fault=drip_head&at=3495254&times=1", 3, "3495254-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.what == "head drips" && !test::abandonsWaitingCalls()) continue;
    std::string url = host_->url("five.bin", tagged(c.query));
    Recorder recorder;
    Downloader downloader(quick());
    ASSERT_EQ(
        downloader.start(url, host_->outputPath("again.bin"), recorder.callback(), c.connections),
        DownloadStart::began);
    ASSERT_TRUE(recorder.waitForFinal());
    waitReleased(downloader);
    auto reports = recorder.reports();
    expectOneFinal(reports, DownloadReport::finished);
    EXPECT_EQ(reports.back().received, int64_t(contents("five.bin").size()));
    EXPECT_TRUE(host_->downloaded("again.bin") == contents("five.bin"));
    EXPECT_NE(failureLog().find("download: range " + c.range), std::string::npos) << failureLog();
    EXPECT_NE(failureLog().find(", try 1 of 4: "), std::string::npos) << failureLog();
  }
}

// Stalls and drips end by the receive time-out: the download fails within
// four time-outs and the pauses, with one final report, and the log tells
// why. A range's fault is shown over one connection, which nobody
// relieves; a drip in the probe's head ends the job before it begins.
TEST_F(DownloaderTest, StallsAreBoundedByTheTimeOuts) {
  struct Case {
    std::string what, query, target;
    bool began;
  };
  const Case cases[] = {
      {"a range stalls every time", "fault=stall&after=1024&over=3000000", "stalls.bin", true},
      {"a range drips every time", "fault=drip&after=1024&over=3000000", "drips.bin", true},
      {"a range never answers", "fault=stall_head&at=1747627", "silent.bin", true},
      {"the probe never answers", "fault=stall_head&at=probe", "noprobe.bin", false},
      {"the probe's head drips", "fault=drip_head&every=0.05&at=probe", "dripprobe.bin", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.what.find("head drips") != std::string::npos && !test::abandonsWaitingCalls()) continue;
    std::string url = host_->url("five.bin", tagged(c.query));
    Recorder recorder;
    Downloader downloader(quick());
    auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(downloader.start(url, host_->outputPath(c.target), recorder.callback(), 1),
              c.began ? DownloadStart::began : DownloadStart::failed);
    if (c.began) {
      ASSERT_TRUE(recorder.waitForFinal());
      waitReleased(downloader);
      expectOneFinal(recorder.reports(), DownloadReport::failed);
    } else {
      EXPECT_TRUE(recorder.reports().empty());
    }
    auto took = std::chrono::steady_clock::now() - began;
    EXPECT_GE(took, 4 * std::chrono::milliseconds(kIdleMs) - 500ms);
    EXPECT_LT(took, 4 * std::chrono::milliseconds(kIdleMs) + 5s);
    if (!c.began) {
      EXPECT_FALSE(host_->downloaded(c.target).has_value());
    }
    EXPECT_NE(failureLog().find("try 4 of 4: timeout"), std::string::npos) << failureLog();
  }
}

// What a user sends along: one line per failed try, with the range, the
// try and the reason, and nothing of the address.
TEST_F(DownloaderTest, FailuresAreLoggedWithoutTheAddress) {
  std::string url = host_->url("five.bin", tagged("fault=error_page&status=503&at=1747627"));
  Recorder recorder;
  Downloader downloader(quick());
  ASSERT_EQ(downloader.start(url, host_->outputPath("logged.bin"), recorder.callback(), 2),
            DownloadStart::began);
  ASSERT_TRUE(recorder.waitForFinal());
  waitReleased(downloader);
  std::istringstream lines(failureLog());
  std::vector<std::string> blockLines;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.find("five.bin"), std::string::npos) << line;
    EXPECT_EQ(line.find("fault="), std::string::npos) << line;
    if (line.find("download: range 1747627-") != std::string::npos) blockLines.push_back(line);
  }
  ASSERT_EQ(blockLines.size(), 4u) << failureLog();
  EXPECT_NE(blockLines[3].find(", try 4 of 4: status 503"), std::string::npos) << blockLines[3];
  EXPECT_EQ(blockLines[3][4], '-');  // "YYYY-MM-DD hh:mm:ss download: ..."
}

// The owner renames or deletes the file inside the final report: the job
// has let go of it by then. (On Windows a file still open without
// FILE_SHARE_DELETE can be neither renamed nor deleted.)
TEST_F(DownloaderTest, TheFileIsFreeInsideTheFinalReport) {
  const Text part = host_->outputPath("free.bin.part");
  const Text done = host_->outputPath("free.bin");
  // Up to twelve workers end together, as the last one reports.
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::mutex lock;
    std::condition_variable reported;
    std::optional<bool> renamed, deleted;
    auto callback = [&](DownloadReport kind, int64_t, int64_t) {
      if (!isFinal(kind)) return;
      bool moved = kind == DownloadReport::finished && files::renameReplacing(part, done);
      bool gone = files::removeFile(done);
      std::lock_guard guard(lock);
      renamed = moved;
      deleted = gone;
      reported.notify_all();
    };
    Downloader downloader;
    ASSERT_EQ(
        downloader.start(host_->url("five.bin", tagged("")), part, callback, round % 2 ? 12 : 3),
        DownloadStart::began);
    {
      std::unique_lock guard(lock);
      ASSERT_TRUE(reported.wait_for(guard, 30s, [&] { return renamed.has_value(); }));
    }
    EXPECT_TRUE(*renamed);
    EXPECT_TRUE(*deleted);
    ASSERT_TRUE(downloader.wait(10s));
    EXPECT_FALSE(files::exists(part));
  }
}

TEST_F(DownloaderTest, PauseHoldsEveryWorkerUntilResume) {
  // Throttled so that the pause lands mid-transfer.
  std::string url = host_->url("thirteen.bin", tagged("rate=4000000"));
  Recorder recorder;
  Downloader downloader;
  ASSERT_EQ(downloader.start(url, host_->outputPath("thirteen.bin"), recorder.callback(), 3),
            DownloadStart::began);
  ASSERT_TRUE(recorder.waitForReport(DownloadReport::progress));
  downloader.pause();
  ASSERT_TRUE(recorder.waitForReport(DownloadReport::paused));
  std::this_thread::sleep_for(300ms);  // reads under way complete
  auto reportsPaused = recorder.reports().size();
  auto askedPaused = host_->rangesAsked(pathOf(url)).size();
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(recorder.reports().size(), reportsPaused);
  EXPECT_EQ(host_->rangesAsked(pathOf(url)).size(), askedPaused);
  EXPECT_LT(askedPaused, 7u);
  downloader.resume();
  ASSERT_TRUE(recorder.waitForFinal());
  waitReleased(downloader);

  auto reports = recorder.reports();
  expectOneFinal(reports, DownloadReport::finished);
  auto paused = std::find_if(reports.begin(), reports.end(),
                             [](auto& r) { return r.kind == DownloadReport::paused; });
  auto resumed = std::find_if(reports.begin(), reports.end(),
                              [](auto& r) { return r.kind == DownloadReport::resumed; });
  ASSERT_LT(paused, resumed);
  EXPECT_EQ(paused->received, 0);
  EXPECT_EQ(paused->total, 0);
  // At most the one read each worker had under way when the pause came.
  EXPECT_LE(
      std::count_if(paused, resumed, [](auto& r) { return r.kind == DownloadReport::progress; }),
      3);
  EXPECT_TRUE(host_->downloaded("thirteen.bin") == contents("thirteen.bin"));
}

TEST_F(DownloaderTest, StopEndsWithStoppedAndLaterCallsAreHarmless) {
  std::string url = host_->url("thirteen.bin", tagged("rate=2000000"));
  Recorder recorder;
  Downloader downloader;
  Downloader idle;
  idle.stop();  // no job yet: nothing happens
  idle.pause();
  idle.resume();
  EXPECT_TRUE(idle.wait(0ms));
  ASSERT_EQ(downloader.start(url, host_->outputPath("stopped.bin"), recorder.callback(), 4),
            DownloadStart::began);
  ASSERT_TRUE(recorder.waitForReport(DownloadReport::progress));
  // One job at a time: a second start is refused while this one runs.
  Recorder second;
  EXPECT_EQ(downloader.start(url, host_->outputPath("second.bin"), second.callback(), 4),
            DownloadStart::refused);
  EXPECT_TRUE(downloader.busy());
  std::thread([&] { downloader.stop(); }).join();  // from another thread
  ASSERT_TRUE(recorder.waitForFinal());
  downloader.pause();   // after the final report: ignored, never a use of
  downloader.resume();  // the released job
  waitReleased(downloader);
  downloader.stop();
  downloader.pause();
  downloader.resume();
  auto reports = recorder.reports();
  expectOneFinal(reports, DownloadReport::stopped);
  EXPECT_LT(reports.back().received, int64_t(contents("thirteen.bin").size()));
  EXPECT_EQ(reports.back().total, int64_t(contents("thirteen.bin").size()));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(recorder.reports().size(), reports.size());
  EXPECT_TRUE(second.reports().empty());
  EXPECT_FALSE(host_->downloaded("second.bin").has_value());
  EXPECT_TRUE(failureLog().empty()) << failureLog();  // a stop is no failure
}

// A stop reaches requests and reads that wait on a silent or dripping
// server, and a probe under way, within a second, long before the receive
// time-out; nothing is tried again after it. Where the platform cannot cut
// a waiting call short (Wine), within the receive time-out.
TEST_F(DownloaderTest, StopEndsWithinASecondWhateverTheServerDoes) {
  const bool abandons = test::abandonsWaitingCalls();
  DownloadTuning patient;
  patient.timeouts = Timeouts{10000, abandons ? 20000 : 3000};
  const auto bound = abandons ? 1000ms : 3000ms + 1500ms;
  const std::string faults[] = {"fault=stall&after=65536", "fault=stall_head&at=1747627",
                                "fault=drip_head&every=0.5&at=1747627"};
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault);
    if (!abandons && fault.find("drip") != std::string::npos) continue;
    std::string url = host_->url("five.bin", tagged(fault));
    Recorder recorder;
    Downloader downloader(patient);
    ASSERT_EQ(downloader.start(url, host_->outputPath("silent.bin"), recorder.callback(), 3),
              DownloadStart::began);
    std::this_thread::sleep_for(500ms);
    auto stopped = std::chrono::steady_clock::now();
    downloader.stop();
    EXPECT_TRUE(downloader.wait(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, bound);
    expectOneFinal(recorder.reports(), DownloadReport::stopped);
    auto asked = host_->requestsTo(pathOf(url));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(host_->requestsTo(pathOf(url)), asked);
  }
  {
    SCOPED_TRACE("silent probe");
    std::string url = host_->url("five.bin", tagged("fault=stall_head&at=probe"));
    Recorder recorder;
    Downloader downloader(patient);
    std::chrono::steady_clock::time_point stopped;
    std::thread stopper([&] {
      std::this_thread::sleep_for(500ms);
      stopped = std::chrono::steady_clock::now();
      downloader.stop();
    });
    EXPECT_EQ(downloader.start(url, host_->outputPath("probe.bin"), recorder.callback(), 3),
              DownloadStart::failed);
    auto returned = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_LT(returned - stopped, bound);
    EXPECT_TRUE(recorder.reports().empty());
    EXPECT_FALSE(host_->downloaded("probe.bin").has_value());
    EXPECT_EQ(host_->requestsTo(pathOf(url)), 1u);
  }
  EXPECT_TRUE(failureLog().empty()) << failureLog();
}

// A package larger than the limit, or than the free space of its folder's
// drive, fails at the start: no file, no report, one line naming why.
TEST_F(DownloaderTest, TooLargeForTheLimitOrTheDriveFailsAtOnce) {
  struct Case {
    std::string what;
    int64_t limit;
    std::optional<int64_t> free;
    DownloadStart outcome;
    std::string line;
  };
  const int64_t size = int64_t(contents("five.bin").size());
  const Case cases[] = {
      {"above the limit", size - 1, std::nullopt, DownloadStart::aboveMaxPackage,
       "download: 5242880 bytes is above max_package_bytes (5242879)"},
      {"above the free space", size, size - 1, DownloadStart::aboveFreeSpace,
       "download: 5242880 bytes is above the free space of the target's drive (5242879 bytes)"},
      {"exactly fits", size, size, DownloadStart::began, ""},
      {"free space unknown", size, std::nullopt, DownloadStart::began, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files::removeFile(host_->outputPath("failures.log"));
    DownloadTuning tuning = quick();
    tuning.maxPackageBytes = c.limit;
    std::filesystem::path asked;
    tuning.freeSpace = [&](const std::filesystem::path& folder) {
      asked = folder;
      return c.free;
    };
    Recorder recorder;
    Downloader downloader(tuning);
    Text target = host_->outputPath("sized.bin");
    EXPECT_EQ(downloader.start(host_->url("five.bin", tagged("")), target, recorder.callback(), 3),
              c.outcome);
    if (c.outcome == DownloadStart::began) {
      ASSERT_TRUE(recorder.waitForFinal());
      waitReleased(downloader);
      EXPECT_TRUE(host_->downloaded("sized.bin") == contents("five.bin"));
      files::removeFile(target);
      continue;
    }
    EXPECT_FALSE(host_->downloaded("sized.bin").has_value());
    EXPECT_TRUE(recorder.reports().empty());
    std::string log = failureLog();
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    if (c.free) {
      EXPECT_EQ(asked, files::toNative(target).parent_path());
    }
  }
}

TEST_F(DownloaderTest, FailedThreadCreationReleasesTheJob) {
  std::atomic<int> threads{0};
  Downloader downloader({}, [&](std::function<void()> work) {
    if (++threads > 2)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(work));
  });
  std::string url = host_->url("five.bin", tagged(""));
  Recorder recorder;
  EXPECT_EQ(downloader.start(url, host_->outputPath("threads.bin"), recorder.callback(), 12),
            DownloadStart::failed);
  EXPECT_FALSE(downloader.busy());
  EXPECT_FALSE(host_->downloaded("threads.bin").has_value());
  // The two workers that ran saw the stop before asking for anything.
  EXPECT_EQ(host_->rangesAsked(pathOf(url)), std::vector<std::string>{"bytes=0-65535"});
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(recorder.reports().empty());
  EXPECT_NE(failureLog().find("download: cannot start a worker thread"), std::string::npos)
      << failureLog();
}

}  // namespace
}  // namespace pimsor::net
