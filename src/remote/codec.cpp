#include "remote/codec.h"

#include <algorithm>
#include <array>

#include "base/event_pump.h"
#include "remote/hash.h"

namespace pimsor::remote {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Place of a digit in "0123456789ABCDEF", ignoring case. The stored values
// are well-formed; anything else counts as 0 rather than poisoning the sum.
unsigned digitPlace(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return 0;
}

Text upToNul(Text text) {
  if (auto nul = text.find('\0'); nul != Text::npos) text.resize(nul);
  return text;
}

Text toHex(const Bytes& bytes) {
  Text hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0xF];
  }
  return hex;
}

// Steps 1 to 6 of the keystream: every output byte, NULs included (the
// encoding direction needs them all).
Bytes keystreamBytes(const Text& hexWithCommas, const Text& key) {
  Text hex;
  hex.reserve(hexWithCommas.size());
  for (char c : hexWithCommas)
    if (c != ',') hex += c;

  Bytes data;
  data.reserve(hex.size() / 2 + 1);
  for (size_t i = 0; i < hex.size(); i += 2) {
    // A pair (or the last lone digit) is at most 255, so its decimal value
    // is the byte itself.
    unsigned value = digitPlace(hex[i]);
    if (i + 1 < hex.size()) value = value * 16 + digitPlace(hex[i + 1]);
    data += static_cast<char>(value & 0xFF);
  }

  // Positions 1 to 256, as the schedule is written; index 0 stays unused.
  std::array<unsigned, 257> s{};
  std::array<unsigned, 257> k{};
  for (unsigned n = 1; n <= 256; ++n) {
    s[n] = n - 1;
    k[n] = key.empty() ? 0 : static_cast<unsigned char>(key[(n - 1) % key.size()]);
  }
  unsigned j = 0;
  for (unsigned n = 1; n <= 256; ++n) {
    j = (j + s[n] + k[n]) % 256 + 1;
    std::swap(s[n], s[j]);
  }

  unsigned i = 0;
  j = 0;
  for (char& byte : data) {
    i = (i + 1) % 256 + 1;
    j = (j + s[i]) % 256 + 1;
    std::swap(s[i], s[j]);
    unsigned t = (s[i] + s[j]) % 256 + 1;
    byte = static_cast<char>(static_cast<unsigned char>(byte) ^ s[t]);
  }
  return data;
}

// Characters 3 to 11 of the key's MD5; empty if the digest failed, which
// no nine-character check value can match.
Text keyCheck(const Text& key) {
  Text md5 = md5Hex(key);
  return md5.size() == 32 ? md5.substr(2, 9) : Text();
}

}  // namespace

Bytes hexToBytes(const Text& hex) {
  Bytes bytes;
  bytes.reserve(hex.size() / 2 + 1);
  for (size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(hexValue(hex.substr(i, 2)) & 0xFF);
    pump::processPendingEvents();
  }
  return bytes;
}

int32_t hexValue(const Text& digits) {
  uint32_t value = 0;
  for (char c : digits) value = value * 16 + digitPlace(c);
  return static_cast<int32_t>(value);
}

Text keystreamCrypt(const Text& hex, const Text& key) {
  return upToNul(keystreamBytes(hex, key));
}

Text unscrambleText(const Text& scrambled, const Text& key) {
  if (scrambled.size() < 9) return {};
  const size_t body = scrambled.size() - 9;
  if (scrambled.compare(body, 9, keyCheck(key)) != 0) return {};
  Bytes bytes = hexToBytes(scrambled.substr(0, body));
  for (char& b : bytes) b = static_cast<char>(static_cast<unsigned char>(b) ^ 0xA3);
  return upToNul(std::move(bytes));
}

Text scrambleText(const Text& plain, const Text& key) {
  Text h = toHex(keystreamBytes(toHex(plain), key));
  Bytes masked = h;
  for (char& b : masked) b = static_cast<char>(static_cast<unsigned char>(b) ^ 0xA3);
  return toHex(masked) + keyCheck(key);
}

}  // namespace pimsor::remote
