#pragma once
// Small ZIP archives for tests, written field by field so that a test can
// garble exactly one of them afterwards.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pimsor::test {

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  // Sizes and CRC-32 after the data instead of in the local header, as a
  // streaming archiver writes them; with or without the descriptor's
  // optional signature.
  bool descriptor = false;
  bool descriptorSignature = true;
};

inline void putU16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}

inline void putU32(std::string& out, uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

inline uint32_t crcOf(std::string_view data) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

// Raw deflate, as a ZIP entry holds it.
inline std::string deflateRaw(std::string_view data, int level = Z_DEFAULT_COMPRESSION) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

inline std::string makeZip(const std::vector<ZipEntry>& entries, std::string_view comment = {}) {
  std::string out, directory;
  for (const ZipEntry& e : entries) {
    const std::string packed = e.deflate ? deflateRaw(e.data) : e.data;
    const uint32_t crc = crcOf(e.data), offset = uint32_t(out.size());
    const uint16_t flags = e.descriptor ? 0x0008 : 0, method = e.deflate ? 8 : 0;
    const uint32_t size = uint32_t(e.data.size()), packedSize = uint32_t(packed.size());
    putU32(out, 0x04034b50);
    putU16(out, 20);
    putU16(out, flags);
    putU16(out, method);
    putU32(out, 0x00210000);  // 1980-01-01 00:00
    putU32(out, e.descriptor ? 0 : crc);
    putU32(out, e.descriptor ? 0 : packedSize);
    putU32(out, e.descriptor ? 0 : size);
    putU16(out, uint32_t(e.name.size()));
    putU16(out, 0);
    out += e.name;
    out += packed;
    if (e.descriptor) {
      if (e.descriptorSignature) putU32(out, 0x08074b50);
      putU32(out, crc);
      putU32(out, packedSize);
      putU32(out, size);
    }
    putU32(directory, 0x02014b50);
    putU16(directory, 20);
    putU16(directory, 20);
    putU16(directory, flags);
    putU16(directory, method);
    putU32(directory, 0x00210000);
    putU32(directory, crc);
    putU32(directory, packedSize);
    putU32(directory, size);
    putU16(directory, uint32_t(e.name.size()));
    putU16(directory, 0);  // extra
    putU16(directory, 0);  // comment
    putU16(directory, 0);  // disk
    putU16(directory, 0);  // internal attributes
    putU32(directory, 0);  // external attributes
    putU32(directory, offset);
    directory += e.name;
  }
  const uint32_t directoryAt = uint32_t(out.size());
  out += directory;
  putU32(out, 0x06054b50);
  putU16(out, 0);
  putU16(out, 0);
  putU16(out, uint32_t(entries.size()));
  putU16(out, uint32_t(entries.size()));
  putU32(out, uint32_t(directory.size()));
  putU32(out, directoryAt);
  putU16(out, uint32_t(comment.size()));
  out += comment;
  return out;
}

}  // namespace pimsor::test
