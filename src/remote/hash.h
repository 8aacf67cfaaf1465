#pragma once
// Message digests through the platform's crypto library (CryptoAPI on
// Windows, OpenSSL elsewhere): MD5 for the codec's key check, SHA-256 for
// the record of the packages the program downloaded.
#include <cstdint>

#include "base/text.h"

namespace pimsor::remote {

// Algorithm identifiers use CryptoAPI's numbering so the Windows adapter
// hands them straight through; kMd5 is CALG_MD5.
constexpr uint32_t kMd5 = 0x8003;

// The digest of `data` as upper-case hex, two digits per byte, high half
// first; empty for an unknown algorithm, a `digestSize` too small for the
// digest, or any failure of the crypto library.
Text hashHex(const Bytes& data, uint32_t algorithm, int digestSize);

// MD5 of `data` as 32 hex digits (lower case unless `upperCase`), or only
// digits 9 to 24 when `middleOnly`.
Text md5Hex(const Bytes& data, bool upperCase = false, bool middleOnly = false);

// SHA-256 of a whole file, read in pieces, as 64 lower-case hex digits;
// empty when the file cannot be read. Per platform.
Text fileSha256Hex(const Text& path);

}  // namespace pimsor::remote
