#include <openssl/evp.h>

#include <memory>

#include "remote/hash.h"

namespace pimsor::remote {

Text hashHex(const Bytes& data, uint32_t algorithm, int digestSize) {
  if (algorithm != kMd5) return {};
  const EVP_MD* md = EVP_md5();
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

}  // namespace pimsor::remote
