#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "base/codepage.h"
#include "net/curl_common.h"
#include "net/download_ledger.h"
#include "net/ranged_source.h"
#include "net/stall_watch.h"

// libcurl behind a pull interface: each connection drives one easy handle
// in its own multi handle, so the handle (and with it the kept-alive
// socket) serves one request after another, and read() hands out what the
// transfer delivered, holding at most one receive buffer back.
namespace pimsor::net {
namespace {

using Clock = std::chrono::steady_clock;

// What a source shares with its connections: the stop, and the multi
// handles to wake when it comes.
class Cancellation {
 public:
  bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
  void cancel() {
    std::lock_guard guard(lock_);
    cancelled_.store(true, std::memory_order_release);
    for (CURLM* multi : waiting_) curl_multi_wakeup(multi);
  }
  // A multi handle is known here from its connection's start to its end,
  // so a wake-up never reaches a cleaned-up handle.
  void enter(CURLM* multi) {
    std::lock_guard guard(lock_);
    waiting_.insert(multi);
  }
  void leave(CURLM* multi) {
    std::lock_guard guard(lock_);
    waiting_.erase(multi);
  }

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex lock_;
  std::set<CURLM*> waiting_;
};

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using UniqueEasy = std::unique_ptr<CURL, EasyCleanup>;
using UniqueMulti = std::unique_ptr<CURLM, MultiCleanup>;

class CurlConnection final : public RangedConnection {
 public:
  CurlConnection(std::string url, Timeouts timeouts, std::shared_ptr<Cancellation> cancellation,
                 UniqueMulti multi, UniqueEasy easy)
      : url_(std::move(url)),
        timeouts_(timeouts),
        cancellation_(std::move(cancellation)),
        multi_(std::move(multi)),
        easy_(std::move(easy)) {
    cancellation_->enter(multi_.get());
  }

  // The easy handle leaves the multi handle before either is cleaned up.
  ~CurlConnection() override {
    finish();
    cancellation_->leave(multi_.get());
  }

  std::optional<std::string> request(std::optional<ByteRange> range) override {
    finish();
    head_.clear();
    headDone_ = false;
    done_ = false;
    result_ = CURLE_OK;
    pending_.clear();
    pendingAt_ = 0;
    discard_ = false;
    // What the last read delivered must not pass for bytes of this answer:
    // a range cut by a split ends without the read that would clear it.
    delivered_ = 0;
    target_ = nullptr;
    std::string ranges;
    if (range) ranges = rangeText(*range);
    curl_easy_setopt(easy_.get(), CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy_.get(), CURLOPT_RANGE, range ? ranges.c_str() : nullptr);
    curl_easy_setopt(easy_.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_.get(), CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy_.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_.get(), CURLOPT_NOSIGNAL, 1L);
    useProxy(easy_.get(), std::nullopt, false);
    curl_easy_setopt(easy_.get(), CURLOPT_BUFFERSIZE, long(kReadSize));
    curl_easy_setopt(easy_.get(), CURLOPT_HEADERFUNCTION, &CurlConnection::onHeader);
    curl_easy_setopt(easy_.get(), CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_.get(), CURLOPT_WRITEFUNCTION, &CurlConnection::onBody);
    curl_easy_setopt(easy_.get(), CURLOPT_WRITEDATA, this);
    setConnectTimeout(easy_.get(), timeouts_);
    watch_.restart(Clock::now());
    if (cancellation_->cancelled()) {
      error_ = {TransportFailure::stopped};
      return std::nullopt;
    }
    if (curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK) {
      error_ = transportError(CURLE_FAILED_INIT);
      return std::nullopt;
    }
    active_ = true;
    while (!headDone_ && !done_) pump();
    if (head_.empty()) {  // no answer at all
      error_ = transportError(result_ == CURLE_OK ? CURLE_GOT_NOTHING : result_);
      return std::nullopt;
    }
    return head_;
  }

  int64_t read(char* into, size_t max) override {
    if (!active_) return -1;
    if (pendingAt_ < pending_.size()) {
      size_t count = std::min(max, pending_.size() - pendingAt_);
      std::memcpy(into, pending_.data() + pendingAt_, count);
      pendingAt_ += count;
      return int64_t(count);
    }
    target_ = into;
    room_ = max;
    delivered_ = 0;
    if (paused_) {
      paused_ = false;
      curl_easy_pause(easy_.get(), CURLPAUSE_CONT);  // may deliver the held data at once
    }
    while (delivered_ == 0 && !done_) pump();
    target_ = nullptr;
    if (delivered_ > 0) return int64_t(delivered_);
    if (result_ == CURLE_OK) return 0;
    error_ = transportError(result_);
    return -1;
  }

  void finish() override {
    if (!active_) return;
    if (paused_) {
      discard_ = true;
      paused_ = false;
      curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
    }
    // A finished transfer leaves its connection in the multi handle's cache
    // for the next request; an unfinished one closes it.
    curl_multi_remove_handle(multi_.get(), easy_.get());
    active_ = false;
  }

  TransportError error() const override { return error_; }

 private:
  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto* c = static_cast<CurlConnection*>(self);
    c->watch_.received(int64_t(size * count), Clock::now());
    std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
      c->head_.clear();
      c->status_ = 0;
      size_t space = line.find(' ');
      if (space != std::string_view::npos && line.size() >= space + 4)
        c->status_ = std::atoi(std::string(line.substr(space + 1, 3)).c_str());
    }
    c->head_.append(line);
    if (line == "\r\n" || line == "\n") {
      // Interim answers and redirects that curl follows are not the answer.
      std::string lower = c->head_;
      for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      bool redirect =
          c->status_ >= 300 && c->status_ < 400 && lower.find("\nlocation:") != std::string::npos;
      bool interim = c->status_ >= 100 && c->status_ < 200;
      if (!redirect && !interim) c->headDone_ = true;
    }
    return size * count;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* c = static_cast<CurlConnection*>(self);
    size_t n = size * count;
    c->watch_.received(int64_t(n), Clock::now());
    c->headDone_ = true;
    if (c->discard_) return n;
    if (c->pendingAt_ < c->pending_.size()) {
      c->paused_ = true;  // curl keeps the data until we ask again
      return CURL_WRITEFUNC_PAUSE;
    }
    size_t direct = 0;
    if (c->target_) {
      direct = std::min(n, c->room_);
      std::memcpy(c->target_ + c->delivered_, data, direct);
      c->delivered_ += direct;
      c->room_ -= direct;
      if (c->room_ == 0) c->target_ = nullptr;
    }
    c->pending_.assign(data + direct, n - direct);
    c->pendingAt_ = 0;
    return n;
  }

  void pump() {
    if (cancellation_->cancelled()) {
      done_ = true;
      result_ = CURLE_ABORTED_BY_CALLBACK;
      return;
    }
    int running = 0;
    if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
      done_ = true;
      result_ = CURLE_FAILED_INIT;
      return;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &left)) {
      if (msg->msg == CURLMSG_DONE) {
        done_ = true;
        result_ = msg->data.result;
      }
    }
    if (done_ || delivered_ > 0 || (target_ == nullptr && headDone_)) return;
    auto now = Clock::now();
    if (watch_.stalled(now)) {
      done_ = true;
      result_ = CURLE_OPERATION_TIMEDOUT;
      return;
    }
    auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(watch_.deadline() - now).count() + 1;
    curl_multi_poll(multi_.get(), nullptr, 0, int(std::min<long long>(wait, 1000)), nullptr);
  }

  std::string url_;
  Timeouts timeouts_;
  std::shared_ptr<Cancellation> cancellation_;
  UniqueMulti multi_;  // declared first: cleaned up after the easy handle
  UniqueEasy easy_;
  bool active_ = false;
  TransportError error_;
  StallWatch watch_{timeouts_};
  std::string head_;
  int status_ = 0;
  bool headDone_ = false;
  bool done_ = false;
  CURLcode result_ = CURLE_OK;
  // Body bytes that arrived beyond what the reader asked for.
  std::string pending_;
  size_t pendingAt_ = 0;
  bool paused_ = false;
  bool discard_ = false;
  char* target_ = nullptr;
  size_t room_ = 0;
  size_t delivered_ = 0;
};

class CurlSource final : public RangedSource {
 public:
  CurlSource(std::string url, Timeouts timeouts) : url_(std::move(url)), timeouts_(timeouts) {}

  std::unique_ptr<RangedConnection> connect() override {
    UniqueMulti multi(curl_multi_init());
    UniqueEasy easy(curl_easy_init());
    if (!multi || !easy) return nullptr;
    return std::make_unique<CurlConnection>(url_, timeouts_, cancellation_, std::move(multi),
                                            std::move(easy));
  }

  void cancel() override { cancellation_->cancel(); }

 private:
  std::string url_;
  Timeouts timeouts_;
  std::shared_ptr<Cancellation> cancellation_ = std::make_shared<Cancellation>();
};

}  // namespace

std::unique_ptr<RangedSource> openRangedSource(const std::u16string& url, int,
                                               const Timeouts& timeouts) {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  if (!ready) return nullptr;
  return std::make_unique<CurlSource>(codepage::utf16ToUtf8(url), timeouts);
}

}  // namespace pimsor::net
