/*
 * Builds the program's real ports. Each call of ports.downloader gives a new RealDownloader, which
 * passes every DownloadPort call to a net::Downloader of its own. Package checks are held to
 * deployment.ini's inflated-size limit. Work for the GUI thread goes through the event pump.
 */
#include "model/ports.h"

#include "base/event_pump.h"
#include "net/deployment.h"

namespace pimsor {

namespace {

class RealDownloader final : public DownloadPort {
 public:
  net::DownloadStart start(const Text& url, const Text& filePath, net::ProgressCallback report,
                           int32_t connections) override {
    return downloader_.start(url, filePath, std::move(report), connections);
  }
  void stop() override { downloader_.stop(); }
  bool wait(std::chrono::milliseconds limit) override { return downloader_.wait(limit); }
  bool busy() const override { return downloader_.busy(); }
  bool retrying() const override { return downloader_.retrying(); }
  int64_t spaceShortfall() const override { return downloader_.spaceShortfall(); }

 private:
  net::Downloader downloader_;
};

}  // namespace

Ports realPorts() {
  Ports ports;
  ports.resolve = [](const Text& link, const Text& code, const std::function<bool()>& abandoned) {
    return resolveShareLink(link, code, abandoned);
  };
  ports.downloader = [] { return std::make_unique<RealDownloader>(); };
  ports.checkPackage = [](const Text& path, const std::atomic<bool>* cancelled,
                          std::vector<Text>* names) {
    // maxInflatedBytes reads deployment.ini again on each call, so a check made after the file is
    // rewritten uses the new limit.
    return zip::checkFile(path, {deployment::maxInflatedBytes(), cancelled}, names);
  };
  ports.disk = &localDisk();
  ports.post = [](std::function<void()> task) { pump::post(std::move(task)); };
  ports.postAfter = [](int ms, std::function<void()> task) {
    pump::postAfter(ms, std::move(task));
  };
  return ports;
}

}  // namespace pimsor
