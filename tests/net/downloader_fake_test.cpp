// The downloader's scheduling over a source in memory: connections that
// finish early take over the rest of a slow one, which stops where they
// took over; connections that cannot connect leave their work to the rest.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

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
  FakeRun(test::FakeSource& source, int connections, const Text& target) {
    DownloadTuning tuning;
    tuning.openSource = source.opener();
    tuning.retryPauses = {};
    downloader_ = std::make_unique<Downloader>(tuning);
    began_ = downloader_->start(
        "http://fake/package.zip", target,
        [this](DownloadReport report, int64_t received, int64_t) {
          if (!isFinal(report)) return;
          std::lock_guard guard(lock_);
          final_ = report;
          received_ = received;
          ended_.notify_all();
        },
        connections);
  }
  DownloadStart began() const { return began_; }
  DownloadReport finalReport() {
    std::unique_lock guard(lock_);
    ended_.wait(guard, [&] { return final_.has_value(); });
    EXPECT_TRUE(downloader_->wait(std::chrono::seconds(10)));
    return *final_;
  }
  int64_t received() const { return received_; }

 private:
  std::unique_ptr<Downloader> downloader_;
  DownloadStart began_;
  std::mutex lock_;
  std::condition_variable ended_;
  std::optional<DownloadReport> final_;
  int64_t received_ = 0;
};

bool inside(const ByteRange& part, const ByteRange& whole) {
  return part.first > whole.first && part.last <= whole.last;
}

TEST(DownloaderScheduling, ASlowConnectionIsRelievedAndStopsWhereItWasSplit) {
  const std::string bytes = fixture(6 * 1048576 + 777);
  pimsor::test::TempDir dir;
  test::FakeSource source(bytes);
  source.hold(2);  // the first worker's connection (the probe's is 1)
  FakeRun run(source, 12, dir.text("package.zip"));
  ASSERT_EQ(run.began(), DownloadStart::began);
  // Another connection takes over the far part of the held range.
  source.waitUntil([](const std::vector<test::FakeSource::Asked>& asked) {
    for (const auto& held : asked)
      if (held.connection == 2)
        for (const auto& other : asked)
          if (other.connection != 2 && inside(other.range, held.range)) return true;
    return false;
  });
  source.release();
  EXPECT_EQ(run.finalReport(), DownloadReport::finished);
  EXPECT_EQ(run.received(), int64_t(bytes.size()));
  EXPECT_TRUE(files::readAll(dir.text("package.zip")) == bytes);
  // No byte was read twice: the held connection stopped at the split.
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

}  // namespace
}  // namespace pimsor::net
