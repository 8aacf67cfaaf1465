/*
 * Wraps hashHex for MD5, optionally in lower case and trimmed to its middle sixteen digits.
 */
#include "remote/hash.h"

#include <algorithm>
#include <cctype>

namespace pimsor::remote {

Text md5Hex(const Bytes& data, bool upperCase, bool middleOnly) {
  Text hex = hashHex(data, kMd5, 16);
  if (!upperCase)
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The size check skips the cut when hashHex failed.
  if (middleOnly && hex.size() == 32) hex = hex.substr(8, 16);
  return hex;
}

}  // namespace pimsor::remote
