/*
 * Computes the digests with Windows CryptoAPI: hashHex passes the CryptoAPI algorithm identifier
 * straight to CryptCreateHash under a verify-only full RSA provider, and fileSha256Hex feeds the
 * file in 64 KiB pieces to a SHA-256 hash under the AES provider. Provider and hash handles are
 * held in win32::Unique wrappers whose traits give 0 as the invalid value and the matching release
 * call, so every early return frees them.
 */
#include <windows.h>
// wincrypt.h needs windows.h first.
#include <wincrypt.h>

#include <vector>

#include "base/files.h"
#include "base/win32/handles.h"
#include "remote/hash.h"

namespace pimsor::remote {
namespace {

struct ProviderTraits {
  static HCRYPTPROV invalid() { return 0; }
  static void close(HCRYPTPROV h) { CryptReleaseContext(h, 0); }
};
struct HashTraits {
  static HCRYPTHASH invalid() { return 0; }
  static void close(HCRYPTHASH h) { CryptDestroyHash(h); }
};
using UniqueProvider = win32::Unique<HCRYPTPROV, ProviderTraits>;
using UniqueHash = win32::Unique<HCRYPTHASH, HashTraits>;

}  // namespace

Text hashHex(const Bytes& data, uint32_t algorithm, int digestSize) {
  // A size of zero or less leaves no room for the digest value.
  if (digestSize <= 0) return {};
  HCRYPTPROV raw = 0;
  if (!CryptAcquireContextW(&raw, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    // The second attempt, without the verify-only flag, is made as the
    // system always did, but its context is never used: release it.
    if (CryptAcquireContextW(&raw, nullptr, nullptr, PROV_RSA_FULL, 0)) CryptReleaseContext(raw, 0);
    return {};
  }
  UniqueProvider provider(raw);
  HCRYPTHASH rawHash = 0;
  if (!CryptCreateHash(provider.get(), static_cast<ALG_ID>(algorithm), 0, 0, &rawHash)) return {};
  UniqueHash hash(rawHash);
  if (!CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(data.data()),
                     static_cast<DWORD>(data.size()), 0))
    return {};
  // CryptGetHashParam fails when the digest needs more than digestSize bytes, which gives the
  // header's empty result for a too-small size.
  Bytes digest(static_cast<size_t>(digestSize), '\0');
  DWORD length = static_cast<DWORD>(digest.size());
  if (!CryptGetHashParam(hash.get(), HP_HASHVAL, reinterpret_cast<BYTE*>(digest.data()), &length,
                         0))
    return {};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  Text hex;
  // length is the digest size CryptGetHashParam reported; the second bound keeps the loop inside
  // the buffer.
  for (DWORD i = 0; i < length && i < digest.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(digest[i]);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

// SHA-256 needs the AES provider: the full RSA one has no SHA-2.
Text fileSha256Hex(const Text& path) {
  // FILE_SHARE_DELETE lets others rename or delete the file while it is being hashed.
  win32::UniqueFile file(CreateFileW(files::toNative(path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  HCRYPTPROV raw = 0;
  if (!file || !CryptAcquireContextW(&raw, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
    return {};
  UniqueProvider provider(raw);
  HCRYPTHASH rawHash = 0;
  if (!CryptCreateHash(provider.get(), CALG_SHA_256, 0, 0, &rawHash)) return {};
  UniqueHash hash(rawHash);
  std::vector<BYTE> buffer(1 << 16);
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr))
      return {};
    // ReadFile reports end of file as success with zero bytes read.
    if (n == 0) break;
    if (!CryptHashData(hash.get(), buffer.data(), n, 0)) return {};
  }
  // A SHA-256 digest is always 32 bytes, so a fixed buffer suffices.
  BYTE digest[32];
  DWORD length = sizeof digest;
  if (!CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &length, 0)) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  Text hex;
  for (DWORD i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace pimsor::remote
