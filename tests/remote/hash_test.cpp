/*
 * Checks md5Hex against the RFC 1321 test vectors and its two flags. Also checks that hashHex
 * returns an empty string when the buffer cannot hold the digest or the algorithm is unknown.
 */
#include <gtest/gtest.h>

#include "remote/hash.h"

using namespace pimsor;
using namespace pimsor::remote;

TEST(Md5, Rfc1321Vectors) {
  const struct {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(md5Hex(c.input), c.digest) << c.input;
}

TEST(Md5, FlagsAndRawDigest) {
  // The first flag gives uppercase digits.
  EXPECT_EQ(md5Hex("abc", true), "900150983CD24FB0D6963F7D28E17F72");
  // The second flag keeps 16 characters from offset 8 of the 32-character digest:
  // "90015098|3cd24fb0d6963f7d|28e17f72".
  EXPECT_EQ(md5Hex("abc", false, true), "3cd24fb0d6963f7d");
  EXPECT_EQ(md5Hex("abc", true, true), "3CD24FB0D6963F7D");
  // Bytes above 0x7F and NULs are hashed as they are.
  EXPECT_EQ(md5Hex(std::string("\0\xFF", 2)), "d07d34efac6328007ad67c7e0a985e00");
  EXPECT_EQ(hashHex("abc", kMd5, 16), "900150983CD24FB0D6963F7D28E17F72");
  // An MD5 digest is 16 bytes, so an 8-byte buffer fails.
  EXPECT_EQ(hashHex("abc", kMd5, 8), "");     // buffer too small for the digest
  EXPECT_EQ(hashHex("abc", 0x1234, 16), "");  // no such algorithm
}
