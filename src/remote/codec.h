#pragma once
// The scrambled-text codec that guards the catalogue share's link and access
// code. Two layers: an outer one (key check, hex text, a fixed XOR) and an
// inner keystream that resembles RC4 but uses its own 1-based schedule; the
// stored values were made with exactly this schedule, so it must not be
// "corrected" to textbook RC4.
#include <cstdint>

#include "base/text.h"

namespace pimsor::remote {

// Outer layer: the plain text, or empty when the last nine characters of
// `scrambled` are not characters 3 to 11 of the key's lower-case MD5.
Text unscrambleText(const Text& scrambled, const Text& key);

// Two hex digits per byte (a last odd digit alone), low 8 bits of each;
// the GUI thread's pending events are handled after every byte.
Bytes hexToBytes(const Text& hex);

// Value of a run of hex digits of either case (wraps at 32 bits).
int32_t hexValue(const Text& digits);

// Inner layer, both ways: the keystream XOR is its own inverse. Commas in
// `hex` are ignored; the result stops at its first NUL byte.
Text keystreamCrypt(const Text& hex, const Text& key);

// The encoding direction: the stored scrambled form of `plain` under `key`,
// which keystreamCrypt(unscrambleText(result, key), key) turns back into
// `plain` (up to its first NUL byte).
Text scrambleText(const Text& plain, const Text& key);

}  // namespace pimsor::remote
