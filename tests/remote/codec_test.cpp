/*
 * Tests the two layers of the remote codec. unscrambleText checks and strips a trailing
 * nine-character key check, then XORs the hex-decoded bytes under the key. keystreamCrypt runs hex
 * input through a keyed keystream that is its own inverse. scrambleText applies both layers, so a
 * stored value is read back with unscrambleText and then keystreamCrypt. Results are cut at their
 * first NUL, and a failed check gives an empty string.
 */
#include <gtest/gtest.h>

#include "base/event_pump.h"
#include "remote/codec.h"
#include "remote/hash.h"

using namespace pimsor;
using namespace pimsor::remote;

namespace {

// Uppercase hex of raw bytes, two digits per byte, for example "\x4A\x2F" becomes "4A2F".
std::string hexOf(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 0xF];
  }
  return hex;
}

// The check unscrambleText expects: nine characters from the third character of the key's
// lowercase MD5 hex.
std::string keyCheck(const std::string& key) {
  return md5Hex(key).substr(2, 9);
}

}  // namespace

TEST(Codec, HexToBytesAndValues) {
  EXPECT_EQ(hexToBytes("4a2F"), "\x4A\x2F");
  // With an odd number of digits, the last digit becomes a byte of its own: "2" gives 0x02.
  EXPECT_EQ(hexToBytes("4A2"), std::string("\x4A\x02"));
  EXPECT_EQ(hexToBytes(""), "");
  EXPECT_EQ(hexToBytes("00ff"), std::string("\0\xFF", 2));

  EXPECT_EQ(hexValue("ff"), 255);
  EXPECT_EQ(hexValue("7FFFFFFF"), 2147483647);
  EXPECT_EQ(hexValue(""), 0);
}

// Start-up keeps the wait window painted while the hex is converted.
TEST(Codec, HexToBytesHandlesPendingEvents) {
  // Binds the pump to this thread, so the task posted next can run while hexToBytes works.
  pump::bindGuiThread();
  bool handled = false;
  pump::post([&] { handled = true; });
  EXPECT_EQ(hexToBytes("0102"), std::string("\x01\x02"));
  EXPECT_TRUE(handled);
}

TEST(Codec, OuterLayerXorAndKeyCheck) {
  const std::string key = "Ab3$";
  // 0x41 and 0xE2 swap under this key, which means each byte is XORed with 0xA3.
  EXPECT_EQ(unscrambleText("41" + keyCheck(key), key), "\xE2");
  EXPECT_EQ(unscrambleText("E2" + keyCheck(key), key), "A");
  // The result stops at its first NUL (0xA3 XOR 0xA3).
  EXPECT_EQ(unscrambleText("42A343" + keyCheck(key), key), "\xE1");

  // The check is compared case-sensitively, so an uppercased copy must fail.
  std::string wrongCase = keyCheck(key);
  for (char& c : wrongCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_NE(wrongCase, keyCheck(key)) << "pick a key whose check has letters";
  EXPECT_EQ(unscrambleText("41" + wrongCase, key), "");
  EXPECT_EQ(unscrambleText("41" + keyCheck("Ab3%"), key), "");
  EXPECT_EQ(unscrambleText("41", key), "");
  EXPECT_EQ(unscrambleText("", key), "");
}

// Known answers from a separate model of the 1-based schedule; textbook RC4
// gives BBF316E8D940AF0AD3 for the first, so a "fix" towards RC4 fails here.
TEST(Codec, KeystreamKnownAnswers) {
  // Nine input bytes give seven output bytes: the eighth came out as NUL, and the result stops
  // there.
  EXPECT_EQ(hexOf(keystreamCrypt(hexOf("Plaintext"), "Key")),
            "FDFE46D1E7B201");  // stops at a NUL
  EXPECT_EQ(hexOf(keystreamCrypt(hexOf("pimsor"), "")), "61E20704D6EE");
  EXPECT_EQ(keystreamCrypt("", "Key"), "");
}

TEST(Codec, KeystreamIgnoresCommasAndCase) {
  const std::string hex = hexOf("pimsor catalogue");
  std::string withCommas;
  // Puts a comma before digits 0, 3, 6 and so on, so some commas split a byte's two digits. Two
  // more commas go at the end.
  for (size_t i = 0; i < hex.size(); ++i) withCommas += (i % 3 == 0 ? "," : "") + hex.substr(i, 1);
  withCommas += ",,";
  std::string lower = hex;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string expected = keystreamCrypt(hex, "k3y!");
  EXPECT_EQ(keystreamCrypt(withCommas, "k3y!"), expected);
  EXPECT_EQ(keystreamCrypt(lower, "k3y!"), expected);
}

TEST(Codec, KeystreamIsItsOwnInverse) {
  for (const std::string key : {"Q7#z", "ka8!Lm2?", "x"}) {
    const std::string plain = "http://share.test/Ab12-xyz";
    const std::string once = keystreamCrypt(hexOf(plain), key);
    // A NUL in the first pass would shorten the output, and the second pass could not restore the
    // plain text.
    ASSERT_EQ(once.size(), plain.size()) << "a NUL in the keystream output for key " << key;
    EXPECT_EQ(keystreamCrypt(hexOf(once), key), plain) << key;
  }
}

TEST(Codec, EncodingDirectionRoundTrips) {
  const struct {
    std::string plain;
    std::string key;
  } cases[] = {
      {"http://share.test/lk/AbCd1234", "Pm5x"},
      {"x9k2", "c0de#Key"},
      {"Plaintext", "Key"},          // its keystream output holds a NUL, which must survive storage
      {"\xB7\xC3\xCE\xCA", "gbk!"},  // GBK bytes
  };
  for (const auto& c : cases) {
    const std::string stored = scrambleText(c.plain, c.key);
    // Each plain byte takes four characters, followed by the check. For example, "x9k2" stores as
    // 4 × 4 + 9 = 25 characters.
    EXPECT_EQ(stored.size(), 4 * c.plain.size() + 9);
    EXPECT_EQ(stored.substr(stored.size() - 9), keyCheck(c.key));
    EXPECT_EQ(keystreamCrypt(unscrambleText(stored, c.key), c.key), c.plain) << c.plain;
    EXPECT_EQ(unscrambleText(stored, c.key + "?"), "");
  }
}
