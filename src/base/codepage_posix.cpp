/*
 * Implements the code-page conversions with iconv, carrying UTF-16 as little-endian byte strings.
 * fromU16 packs the units into bytes, convert runs iconv over them with a growing output buffer,
 * and toU16 unpacks the result. Input that iconv rejects is replaced by '?' one unit at a time,
 * and the conversion carries on past it.
 */
#include <iconv.h>

#include <cerrno>

#include "base/codepage.h"

namespace pimsor::codepage {
namespace {

// Converts with iconv; a byte that cannot be converted becomes '?' (as
// WideCharToMultiByte's default character) and the conversion goes on.
std::string convert(const char* to, const char* from, std::string_view in, size_t unit) {
  if (in.empty()) return {};
  iconv_t cd = iconv_open(to, from);
  // A conversion this system's iconv does not offer gives an empty result, as empty input does.
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // Room for four output bytes per input byte plus slack: two GBK bytes get 16. When that is not
  // enough, E2BIG below doubles it.
  std::string out(in.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    // Output is full: grow the buffer and point dst at the same offset in it again, since the
    // resize may move the data.
    if (errno == E2BIG) {
      size_t used = out.size() - dstLeft;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // Invalid or truncated input: skip one input unit, emit a replacement.
    size_t skip = std::min(srcLeft, unit);
    src += skip;
    srcLeft -= skip;
    // In UTF-16LE the replacement is '?' followed by a zero byte, two bytes in all.
    std::string q = std::string(to) == "UTF-16LE" ? std::string("?\0", 2) : std::string("?");
    if (dstLeft < q.size()) {
      size_t used = out.size() - dstLeft;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    for (char c : q) { *dst++ = c; --dstLeft; }
  }
  // Flushes any final shift sequence into the output.
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  iconv_close(cd);
  // Cuts off the unused tail of the buffer.
  out.resize(out.size() - dstLeft);
  return out;
}

// Reads little-endian byte pairs; an odd last byte is dropped.
std::u16string toU16(const std::string& bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string fromU16(std::u16string_view in) {
  std::string out(in.size() * 2, '\0');
  for (size_t i = 0; i < in.size(); ++i) {
    out[2 * i] = static_cast<char>(in[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(in[i] >> 8);
  }
  return out;
}

}  // namespace

// CP936 is Microsoft's GBK; glibc's "CP936" matches what Windows produces.
std::u16string gbkToUtf16(std::string_view gbk) { return toU16(convert("UTF-16LE", "CP936", gbk, 1)); }
// Input unit 2: a rejected UTF-16 unit is skipped whole, not half of it.
std::string utf16ToGbk(std::u16string_view wide) { return convert("CP936", "UTF-16LE", fromU16(wide), 2); }
std::u16string utf8ToUtf16(std::string_view utf8) { return toU16(convert("UTF-16LE", "UTF-8", utf8, 1)); }
std::string utf16ToUtf8(std::u16string_view wide) { return convert("UTF-8", "UTF-16LE", fromU16(wide), 2); }

}  // namespace pimsor::codepage
