#pragma once
// The flat colour of a picture made by tools/make_fixture_client.py, as
// documented there; 0x00BBGGRR like a form capture.
#include <cstdint>
#include <string_view>

namespace pimsor::test {

enum class FixturePicture { Portrait = 0, Splash = 1 };

inline uint32_t fixtureColour(std::string_view identifier, FixturePicture kind, int n) {
  int s = 0;
  for (char ch : identifier) s += static_cast<unsigned char>(ch);
  int k = static_cast<int>(kind);
  uint32_t r = 40 + (7 * s + 37 * n + 90 * k) % 180;
  uint32_t g = 40 + (13 * s + 59 * n + 45 * k) % 180;
  uint32_t b = 40 + (3 * s + 83 * n) % 180;
  return r | (g << 8) | (b << 16);
}

}  // namespace pimsor::test
