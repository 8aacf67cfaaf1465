/*
 * Computes the digests with OpenSSL's EVP interface: hashHex hashes a byte buffer with MD5 only,
 * and fileSha256Hex streams a file through SHA-256 in 64 KiB pieces. Each holds its context in a
 * unique_ptr freed on every return, and writes the digest high nibble first, upper case for
 * hashHex, lower case for the file digest.
 */
#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

#include "base/files.h"

#include "remote/hash.h"

namespace pimsor::remote {

Text hashHex(const Bytes& data, uint32_t algorithm, int digestSize) {
  if (algorithm != kMd5) return {};
  const EVP_MD* md = EVP_md5();
  // A digestSize below MD5's 16 bytes gives empty, as the header requires.
  if (digestSize < EVP_MD_get_size(md)) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
    return {};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  Text hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xF];
  }
  return hex;
}

Text fileSha256Hex(const Text& path) {
  std::ifstream in(files::toNative(path), std::ios::binary);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!in || !ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), std::streamsize(buffer.size()));
    // The last read reaches end of file and sets failbit, but gcount still holds the partial
    // count, so that tail is hashed before the loop ends; only bad() counts as failure.
    if (in.bad() || EVP_DigestUpdate(ctx.get(), buffer.data(), size_t(in.gcount())) != 1) return {};
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  Text hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace pimsor::remote
