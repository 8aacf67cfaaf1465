// libcurl with the effects of the WinInet flags the core chose.
#include <curl/curl.h>

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "net/curl_common.h"
#include "net/http_transport.h"
#include "net/stall_watch.h"

namespace pimsor::net {
namespace {

// The process-wide cookie store, as WinInet keeps one: every request made
// without a jar of its own reads and feeds it.
class CookieStore {
 public:
  CookieStore() : share_(curl_share_init()) {
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieStore::lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieStore::unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  }
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;
  CURLSH* get() const { return share_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CookieStore*>(self)->locks_[static_cast<size_t>(data) % kLocks].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CookieStore*>(self)->locks_[static_cast<size_t>(data) % kLocks].unlock();
  }
  static constexpr size_t kLocks = CURL_LOCK_DATA_LAST;
  CURLSH* share_;
  std::array<std::mutex, kLocks> locks_;
};

CookieStore& cookieStore() {
  static bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
  static CookieStore store;  // lives until the process ends, as WinInet's
  return store;
}

using Clock = std::chrono::steady_clock;

struct Transfer {
  const TransportRequest* request;
  Bytes body;
  bool tooLarge = false;
  Text block;
  // The drip rule: bytes moved so far either way.
  curl_off_t moved = 0;
  StallWatch watch{request->timeouts};
};

// Feeds the watch with whatever moved since the last call.
int onProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* t = static_cast<Transfer*>(user);
  if (received + sent != t->moved) {
    t->watch.received(received + sent - t->moved, Clock::now());
    t->moved = received + sent;
  }
  return 0;
}

// Hands the body over in slices of the request's read size, running the
// hook before each, as a loop of fixed-size reads would.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->body.size() + n > kMaxBodyBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  size_t slice = t->request->readSize ? t->request->readSize : n;
  for (size_t at = 0; at < n; at += slice) {
    if (t->request->beforeRead) t->request->beforeRead();
    t->body.append(data + at, std::min(slice, n - at));
  }
  return n;
}

// Keeps only the last answer's block: a followed redirect or an interim
// "100 Continue" starts a new one.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) t->block.clear();
  t->block.append(line);
  return size * count;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

enum class Ending { done, stopped, stalled };

// Drives the transfer, looking every 100 ms at least whether it has been
// abandoned or has stalled.
Ending perform(CURL* c, Transfer& transfer, CURLcode& outcome) {
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) {
    outcome = CURLE_FAILED_INIT;
    return Ending::done;
  }
  const TransportRequest& r = *transfer.request;
  transfer.watch.restart(Clock::now());
  Ending ending = Ending::done;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      outcome = CURLE_FAILED_INIT;
      break;
    }
    int left = 0;
    bool done = false;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      outcome = msg->data.result;
      done = true;
    }
    if (done) break;
    if (r.abandoned && r.abandoned()) {
      ending = Ending::stopped;
      break;
    }
    if (transfer.watch.stalled(Clock::now())) {
      ending = Ending::stalled;
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
  }
  curl_multi_remove_handle(multi.get(), c);
  return ending;
}

}  // namespace

void setConnectTimeout(CURL* c, const Timeouts& limits) {
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectMs));
}

// The proxy list names http only, so https goes direct; "" also keeps
// curl from taking a proxy from the environment.
void useProxy(CURL* c, const std::optional<Text>& proxy, bool secure) {
  Text address = proxy && !secure ? "http://" + *proxy : Text();
  curl_easy_setopt(c, CURLOPT_PROXY, address.c_str());
}

TransportError transportError(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return {};
    case CURLE_OPERATION_TIMEDOUT:
      return {TransportFailure::timeout};
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
      return {TransportFailure::connectionFailed};
    case CURLE_ABORTED_BY_CALLBACK:
      return {TransportFailure::stopped};
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
      return {TransportFailure::connectionBroken};
    default:
      return {TransportFailure::clientError, static_cast<long>(code)};
  }
}

// A cookie applies to a host that is its domain or, for a domain cookie,
// lies under it.
bool cookieFor(std::string_view domain, std::string_view host) {
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  if (domain == host) return true;
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

void forgetCookies(const Text& host) {
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_SHARE, cookieStore().get());
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
  struct curl_slist* list = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_COOKIELIST, &list) != CURLE_OK) return;
  std::vector<Text> expired;
  for (auto* item = list; item; item = item->next) {
    // Netscape lines: domain, subdomains, path, secure, expiry, name, value.
    std::vector<std::string_view> fields;
    std::string_view line = item->data;
    for (size_t at = 0; fields.size() < 7;) {
      size_t tab = line.find('\t', at);
      fields.push_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    if (fields.size() < 6) continue;
    std::string_view domain = fields[0];
    if (domain.starts_with("#HttpOnly_")) domain.remove_prefix(10);
    if (!cookieFor(domain, host)) continue;
    // The same cookie in the same form, expired long ago, replaces it.
    expired.push_back(Text(fields[0]) + "\t" + Text(fields[1]) + "\t" + Text(fields[2]) + "\t" +
                      Text(fields[3]) + "\t1\t" + Text(fields[5]) + "\t");
  }
  curl_slist_free_all(list);
  for (const Text& line : expired) curl_easy_setopt(c, CURLOPT_COOKIELIST, line.c_str());
}

TransportResult exchange(const TransportRequest& r) {
  TransportResult result;
  CURLSH* store = cookieStore().get();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return result;
  CURL* c = curl.get();
  result.opened = true;

  bool secure = r.flags & flag::secure;
  Text url = (secure ? "https://" : "http://") + r.host;
  if (r.port > 0) url += ":" + std::to_string(r.port);
  url += r.path;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_USERAGENT, r.agent.c_str());

  // Headers go out as the caller completed them; "Expect:" stops curl from
  // holding a large body back for a "100 Continue" WinInet never waits for.
  std::unique_ptr<curl_slist, ListDeleter> lines;
  std::string_view headers = r.headers;
  while (!headers.empty()) {
    size_t end = headers.find("\r\n");
    std::string line(headers.substr(0, end));
    if (!line.empty()) lines.reset(curl_slist_append(lines.release(), line.c_str()));
    if (end == std::string_view::npos) break;
    headers.remove_prefix(end + 2);
  }
  lines.reset(curl_slist_append(lines.release(), "Expect:"));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, lines.get());

  if (r.verb == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    if (r.verb != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
  }

  bool follow = !(r.flags & flag::noAutoRedirect);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  // A secure request never drops to http; a plain one may rise to https
  // only when the flags allow it.
  const char* redirects = secure                                    ? "https"
                          : (r.flags & flag::ignoreRedirectToHttps) ? "http,https"
                                                                    : "http";
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, redirects);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");

  if (!(r.flags & flag::noCookies)) {
    curl_easy_setopt(c, CURLOPT_SHARE, store);
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // switches the cookie engine on
  }

  useProxy(c, r.proxy, secure);

  setConnectTimeout(c, r.timeouts);

  Transfer transfer{&r};
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

  // Failures show as a short body and no header block.
  CURLcode outcome = CURLE_OK;
  const Ending ending = perform(c, transfer, outcome);
  if (r.beforeRead) r.beforeRead();  // the read that finds the end
  result.error = transfer.tooLarge           ? TransportError{TransportFailure::answerTooLarge}
                 : ending == Ending::stopped ? TransportError{TransportFailure::stopped}
                 : ending == Ending::stalled ? TransportError{TransportFailure::timeout}
                                             : transportError(outcome);
  result.body = transfer.tooLarge ? Bytes() : std::move(transfer.body);
  if (r.headerCapacity && !transfer.block.empty() &&
      fitsHeaderBuffer(transfer.block.size(), r.headerCapacity))
    result.rawHeaders = std::move(transfer.block);
  return result;
}

}  // namespace pimsor::net
