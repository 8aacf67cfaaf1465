#pragma once
// Settings that belong to a deployment rather than to the program: the
// host names of the services it talks to and the network time limits. Each has a built-in default
// chosen when the program is built; a file "deployment.ini" beside the
// executable, section [deployment], overrides any of them.
#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "net/timeouts.h"

namespace pimsor::deployment {

// The value of `key` in deployment.ini beside the executable, or
// `builtInDefault` when the file, the key or its value is missing.
Text value(std::string_view key, std::string_view builtInDefault);
// The same over the bytes of such a file.
Text valueIn(std::string_view iniContent, std::string_view key, std::string_view builtInDefault);

// host[:port] of each service.
Text homePageHost();      // key home_page_host
Text announcementHost();  // key announcement_host
Text shareHost();         // key share_host

// The network time limits: keys connect_timeout_ms and receive_timeout_ms
// (whole milliseconds, 1 s to 10 min) and low_speed_bytes (1 to 1 MiB),
// each the built-in value when missing or no number, the nearest bound when
// out of range; a value not used as written is named in the failure log.
net::Timeouts timeouts();
net::Timeouts timeoutsIn(std::string_view iniContent);

// The largest package a download accepts: key max_package_bytes, 2 GiB
// unless set.
inline constexpr int64_t kMaxPackageBytes = int64_t(2) << 30;
int64_t maxPackageBytes();
int64_t maxPackageBytesIn(std::string_view iniContent);

// How many bytes a skin package's entries may inflate to in all: key
// max_inflated_bytes, 4 GiB unless set.
inline constexpr int64_t kMaxInflatedBytes = int64_t(4) << 30;
int64_t maxInflatedBytes();
int64_t maxInflatedBytesIn(std::string_view iniContent);

// The folder holding the running executable, in Windows form (GBK, no
// trailing separator). Per platform.
Text executableFolder();

}  // namespace pimsor::deployment
