#pragma once
// How the model reaches the world: one set of ports, given when the model
// is made. The program gives the real adapters (realPorts); the workflow
// tests give fakes that answer as a share service, a host, a package or a
// disk would, with no network and no window.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/disk.h"
#include "base/text.h"
#include "install/zip_check.h"
#include "net/downloader.h"
#include "net/share_resolver.h"

namespace pimsor {

// One download at a time, as net::Downloader runs it: the same start,
// reports and ends.
class DownloadPort {
 public:
  virtual ~DownloadPort() = default;
  virtual net::DownloadStart start(const Text& url, const Text& filePath,
                                   net::ProgressCallback report, int32_t connections) = 0;
  virtual void stop() = 0;
  virtual bool wait(std::chrono::milliseconds limit) = 0;
  virtual bool busy() const = 0;
  virtual bool retrying() const = 0;
  // After a start that returned aboveFreeSpace: the bytes the drive lacked.
  virtual int64_t spaceShortfall() const = 0;
};

struct Ports {
  // The share's download address. `abandoned` is asked while it works.
  std::function<ResolvedShare(const Text& link, const Text& code,
                              const std::function<bool()>& abandoned)>
      resolve;
  // A downloader of the job's own.
  std::function<std::unique_ptr<DownloadPort>()> downloader;
  // Whether a package is one the game can read, within the limit that
  // deployment.ini sets; `names` receives its entries.
  std::function<zip::Verdict(const Text& path, const std::atomic<bool>* cancelled,
                             std::vector<Text>* names)>
      checkPackage;
  // The client's list and the program's record of what it owns.
  Disk* disk = nullptr;
  // Hands work to the GUI thread, now or after a pause; safe from any
  // thread (postAfter: from the GUI thread).
  std::function<void(std::function<void()>)> post;
  std::function<void(int ms, std::function<void()>)> postAfter;
};

// The machine's own: the network, the disk, the event pump.
Ports realPorts();

}  // namespace pimsor
