#pragma once
// A ranged source in memory for the downloader's scheduling tests: it
// answers ranges of a byte string exactly, counts what it serves, and can
// hold one connection's reads or refuse connections, so that a test steers
// the workers without a server and without waiting on the clock.
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/ranged_source.h"

namespace pimsor::net::test {

class FakeSource {
 public:
  explicit FakeSource(std::string bytes) : shared_(std::make_shared<Shared>(std::move(bytes))) {}

  // Connections are numbered from 1 in the order they are made (the probe's
  // first, which the first worker goes on with). Reads of connection
  // `number` wait until release().
  void hold(int number) { shared_->held = number; }
  void release() {
    std::lock_guard guard(shared_->lock);
    shared_->released = true;
    shared_->changed.notify_all();
  }
  // Connections from `number` on are refused.
  void refuseFrom(int number) { shared_->refusedFrom = number; }
  // Every request is answered 200 with the whole file, as by a server
  // without ranges.
  void ignoreRanges() { shared_->ignoreRanges = true; }
  // Connection `number` answers every request 200 with the whole file.
  void wholeOn(int number) { shared_->wholeOn = number; }
  // Content-Range totals are "*".
  void hideTotal() { shared_->hideTotal = true; }
  // Content-Range totals name this size instead of the real one.
  void announce(int64_t total) { shared_->announced = total; }
  // The answer on connection `number` breaks off after `bytes` of its body.
  void breakAfter(int number, int64_t bytes) {
    shared_->broken = number;
    shared_->breakAfter = bytes;
  }

  // For DownloadTuning::openSource.
  auto opener() {
    return [shared = shared_](const std::u16string&, int, const Timeouts&) {
      return std::unique_ptr<RangedSource>(new Source(shared));
    };
  }

  struct Asked {
    int connection;
    ByteRange range;
  };
  std::vector<Asked> asked() const {
    std::lock_guard guard(shared_->lock);
    return shared_->asked;
  }
  // Body bytes handed to readers, of every answer.
  int64_t served() const {
    std::lock_guard guard(shared_->lock);
    return shared_->served;
  }
  // Waits until `done` holds over the requests asked so far.
  template <typename P>
  void waitUntil(P done) const {
    std::unique_lock guard(shared_->lock);
    shared_->changed.wait(guard, [&] { return done(shared_->asked); });
  }

 private:
  struct Shared {
    explicit Shared(std::string b) : bytes(std::move(b)) {}
    mutable std::mutex lock;
    std::condition_variable changed;
    std::string bytes;
    int connections = 0;
    int held = 0;
    bool released = false;
    int refusedFrom = INT_MAX;
    bool ignoreRanges = false;
    bool hideTotal = false;
    int64_t announced = -1;
    int broken = 0;
    int wholeOn = 0;
    int64_t breakAfter = 0;
    bool cancelled = false;
    std::vector<Asked> asked;
    int64_t served = 0;
  };

  class Connection final : public RangedConnection {
   public:
    Connection(std::shared_ptr<Shared> shared, int number)
        : shared_(std::move(shared)), number_(number) {}

    std::optional<std::string> request(std::optional<ByteRange> range) override {
      std::lock_guard guard(shared_->lock);
      if (shared_->cancelled) return std::nullopt;
      const int64_t size = int64_t(shared_->bytes.size());
      served_ = 0;
      if (range) {
        shared_->asked.push_back({number_, *range});
        shared_->changed.notify_all();
      }
      if (!range || shared_->ignoreRanges || number_ == shared_->wholeOn) {
        at_ = 0;
        end_ = size;
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
      }
      at_ = range->first;
      end_ = (range->last < 0 ? size : std::min(size, range->last + 1));
      std::string total = shared_->hideTotal        ? "*"
                          : shared_->announced >= 0 ? std::to_string(shared_->announced)
                                                    : std::to_string(size);
      return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(at_) + "-" +
             std::to_string(end_ - 1) + "/" + total +
             "\r\nContent-Length: " + std::to_string(end_ - at_) + "\r\n\r\n";
    }

    int64_t read(char* into, size_t max) override {
      std::unique_lock guard(shared_->lock);
      if (number_ == shared_->held)
        shared_->changed.wait(guard, [&] { return shared_->released || shared_->cancelled; });
      if (shared_->cancelled) return -1;
      int64_t count = std::min<int64_t>(int64_t(max), end_ - at_);
      if (number_ == shared_->broken) {
        if (served_ >= shared_->breakAfter) return -1;
        count = std::min(count, shared_->breakAfter - served_);
      }
      served_ += count;
      shared_->bytes.copy(into, size_t(count), size_t(at_));
      at_ += count;
      shared_->served += count;
      return count;
    }

    void finish() override {}
    TransportError error() const override {
      std::lock_guard guard(shared_->lock);
      return {shared_->cancelled ? TransportFailure::stopped : TransportFailure::connectionBroken};
    }

   private:
    std::shared_ptr<Shared> shared_;
    int number_;
    int64_t at_ = 0;
    int64_t end_ = 0;
    int64_t served_ = 0;  // of this answer
  };

  class Source final : public RangedSource {
   public:
    explicit Source(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::unique_ptr<RangedConnection> connect() override {
      std::lock_guard guard(shared_->lock);
      int number = ++shared_->connections;
      if (number >= shared_->refusedFrom) return nullptr;
      return std::make_unique<Connection>(shared_, number);
    }
    void cancel() override {
      std::lock_guard guard(shared_->lock);
      shared_->cancelled = true;
      shared_->changed.notify_all();
    }

   private:
    std::shared_ptr<Shared> shared_;
  };

  std::shared_ptr<Shared> shared_;
};

}  // namespace pimsor::net::test
