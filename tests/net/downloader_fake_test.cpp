// The downloader over a source in memory: connections that finish early
// race a silent one, which holds nothing back;
// connections that cannot connect leave their work to the rest; a source
// without ranges or totals serves the file whole; the count shown never
// goes back; every failure to start is logged.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "base/failures.h"
#include "base/files.h"
#include "net/downloader.h"
#include "net/fake_ranged_source.h"
#include "support/temp_dir.h"

namespace pimsor::net {
namespace {

std::string fixture(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = char(x >> 24);
  }
  return bytes;
}

// Starts a download of `bytes` from `source` over `connections` and gives
// back its final report once the job is released.
class FakeRun {
 public:
  FakeRun(test::FakeSource& source, int connections, const Text& target,
          DownloadTuning tuning = {}) {
    tuning.openSource = source.opener();
    tuning.retryPauses = {std::chrono::milliseconds(1)};
    downloader_ = std::make_unique<Downloader>(tuning);
    began_ = downloader_->start(
        "http://fake/package.zip", target,
        [this](DownloadReport report, int64_t received, int64_t) {
          std::lock_guard guard(lock_);
          if (report == DownloadReport::progress) {
            wentBack_ = wentBack_ || received < received_;
            received_ = received;
          }
          if (!isFinal(report)) return;
          final_ = report;
          received_ = received;
          ended_.notify_all();
        },
        connections);
  }
  DownloadStart began() const { return began_; }
  // Not under lock_: the reports take it while the job's lock is held.
  DownloadReport finalReport() {
    {
      std::unique_lock guard(lock_);
      ended_.wait(guard, [&] { return final_.has_value(); });
    }
    EXPECT_TRUE(downloader_->wait(std::chrono::seconds(10)));
    std::lock_guard guard(lock_);
    return *final_;
  }
  int64_t received() {
    std::lock_guard guard(lock_);
    return received_;
  }
  bool wentBack() {
    std::lock_guard guard(lock_);
    return wentBack_;
  }

 private:
  std::unique_ptr<Downloader> downloader_;
  DownloadStart began_;
  std::mutex lock_;
  std::condition_variable ended_;
  std::optional<DownloadReport> final_;
  int64_t received_ = 0;
  bool wentBack_ = false;
};

// A connection whose reads never return is raced once the others are idle:
// the racer brings its range, the file is complete and reported without
// waiting for it, and the stop that follows the report frees it.
TEST(DownloaderScheduling, AConnectionThatFallsSilentIsRacedAndHoldsNothingBack) {
  const std::string bytes = fixture(6 * 1048576 + 777);
  pimsor::test::TempDir dir;
  test::FakeSource source(bytes);
  source.hold(2);  // the second worker's (the first goes on with the probe's, 1)
  FakeRun run(source, 12, dir.text("package.zip"));
  ASSERT_EQ(run.began(), DownloadStart::began);
  EXPECT_EQ(run.finalReport(), DownloadReport::finished);
  EXPECT_EQ(run.received(), int64_t(bytes.size()));
  EXPECT_TRUE(files::readAll(dir.text("package.zip")) == bytes);
  // Its range was asked again, and no byte was served twice.
  const auto asked = source.asked();
  ByteRange held{-1, -1};
  for (const auto& a : asked)
    if (a.connection == 2) held = a.range;
  int again = 0;
  for (const auto& a : asked)
    if (a.connection != 2 && a.range.first == held.first && a.range.last == held.last) ++again;
  EXPECT_EQ(again, 1);
  EXPECT_EQ(source.served(), int64_t(bytes.size()));
}

TEST(DownloaderScheduling, OneConnectionDoesAllTheWorkWhenElevenCannotConnect) {
  const std::string bytes = fixture(6 * 1048576);
  pimsor::test::TempDir dir;
  test::FakeSource source(bytes);
  source.refuseFrom(3);  // the probe's and the first worker's connections only
  FakeRun run(source, 12, dir.text("package.zip"));
  ASSERT_EQ(run.began(), DownloadStart::began);
  EXPECT_EQ(run.finalReport(), DownloadReport::finished);
  EXPECT_TRUE(files::readAll(dir.text("package.zip")) == bytes);
  EXPECT_EQ(source.served(), int64_t(bytes.size()));
}

// A source that answers every request with the whole file, and one that
// names no total: one request brings it all, each byte once.
TEST(DownloaderFake, ASourceWithoutRangesOrTotalsServesTheFileWhole) {
  for (size_t size : {size_t(1048576), size_t(5 * 1048576)}) {
    for (bool star : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (star ? " total *" : " no ranges"));
      const std::string bytes = fixture(size);
      pimsor::test::TempDir dir;
      test::FakeSource source(bytes);
      if (star)
        source.hideTotal();
      else
        source.ignoreRanges();
      FakeRun run(source, 12, dir.text("package.zip"));
      ASSERT_EQ(run.began(), DownloadStart::began);
      EXPECT_EQ(run.finalReport(), DownloadReport::finished);
      EXPECT_TRUE(files::readAll(dir.text("package.zip")) == bytes);
      EXPECT_EQ(source.served(), int64_t(size));
      // The probe; a "*" total that fills it is
      // followed by a request from byte 0 to the end.
      EXPECT_EQ(source.asked().size(), star ? 2u : 1u);
    }
  }
}

// A server that answers one later range with 200 and the whole file: that
// connection brings the file, the others stop, and every byte is written
// once.
TEST(DownloaderFake, AWholeAnswerToALaterRangeBringsTheFile) {
  const std::string bytes = fixture(6 * 1048576 + 5);
  pimsor::test::TempDir dir;
  test::FakeSource source(bytes);
  source.wholeOn(3);  // the second worker's
  FakeRun run(source, 12, dir.text("package.zip"));
  ASSERT_EQ(run.began(), DownloadStart::began);
  EXPECT_EQ(run.finalReport(), DownloadReport::finished);
  EXPECT_EQ(run.received(), int64_t(bytes.size()));
  EXPECT_TRUE(files::readAll(dir.text("package.zip")) == bytes);
  EXPECT_FALSE(run.wentBack());
}

// The first worker's answer breaks off; its range is fetched again, and
// the count shown waits for it rather than going back.
TEST(DownloaderFake, TheCountShownNeverGoesBackOverAFailedTry) {
  const std::string bytes = fixture(3 * 1048576);
  pimsor::test::TempDir dir;
  test::FakeSource source(bytes);
  source.breakAfter(1, 200000);  // the probe's, which brings the first range
  FakeRun run(source, 2, dir.text("package.zip"));
  ASSERT_EQ(run.began(), DownloadStart::began);
  EXPECT_EQ(run.finalReport(), DownloadReport::finished);
  EXPECT_FALSE(run.wentBack());
  EXPECT_EQ(run.received(), int64_t(bytes.size()));
  EXPECT_TRUE(files::readAll(dir.text("package.zip")) == bytes);
}

// What cannot start says why: no HTTP access at all, and a file whose
// space cannot be reserved.
TEST(DownloaderFake, AFailureToStartIsLogged) {
  pimsor::test::TempDir dir;
  failures::useFile(dir.path() / "failures.log");
  {
    DownloadTuning tuning;
    tuning.openSource = [](const std::u16string&, int, const Timeouts&) {
      return std::unique_ptr<RangedSource>();
    };
    Downloader downloader(tuning);
    EXPECT_EQ(
        downloader.start(
            "http://fake/p.zip", dir.text("p.zip"), [](DownloadReport, int64_t, int64_t) {}, 12),
        DownloadStart::failed);
    EXPECT_NE(files::readAll(dir.text("failures.log"))
                  .find("download: no HTTP access to the address's server"),
              std::string::npos);
  }
  {
    test::FakeSource source(fixture(1000));
    source.announce(int64_t(1) << 60);  // an exabyte: no drive reserves it
    DownloadTuning tuning;
    tuning.maxPackageBytes = INT64_MAX;
    tuning.freeSpace = [](const std::filesystem::path&) { return std::optional<int64_t>(); };
    FakeRun run(source, 12, dir.text("huge.zip"), tuning);
    EXPECT_EQ(run.began(), DownloadStart::failed);
    EXPECT_FALSE(files::exists(dir.text("huge.zip")));
    EXPECT_NE(files::readAll(dir.text("failures.log"))
                  .find("download: cannot reserve 1152921504606846976 bytes for "),
              std::string::npos)
        << files::readAll(dir.text("failures.log"));
  }
}

}  // namespace
}  // namespace pimsor::net
