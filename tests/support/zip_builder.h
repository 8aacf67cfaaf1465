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
  // Sizes (and the directory's offset) in ZIP64 fields, 0xFFFFFFFF in the
  // headers' own, as an archiver writes when it is not told a size first;
  // the archive then ends with the ZIP64 end records too.
  bool zip64 = false;
};

inline void putU16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}

inline void putU32(std::string& out, uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

inline void putU64(std::string& out, uint64_t v) {
  putU32(out, uint32_t(v));
  putU32(out, uint32_t(v >> 32));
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
    const uint32_t wide = 0xFFFFFFFF;
    putU32(out, 0x04034b50);
    putU16(out, e.zip64 ? 45 : 20);
    putU16(out, flags);
    putU16(out, method);
    putU32(out, 0x00210000);  // 1980-01-01 00:00
    putU32(out, e.descriptor ? 0 : crc);
    putU32(out, e.zip64 ? wide : e.descriptor ? 0 : packedSize);
    putU32(out, e.zip64 ? wide : e.descriptor ? 0 : size);
    putU16(out, uint32_t(e.name.size()));
    putU16(out, e.zip64 ? 20 : 0);
    out += e.name;
    if (e.zip64) {  // zeros where the descriptor brings the sizes
      putU16(out, 1);
      putU16(out, 16);
      putU64(out, e.descriptor ? 0 : size);
      putU64(out, e.descriptor ? 0 : packedSize);
    }
    out += packed;
    if (e.descriptor) {
      if (e.descriptorSignature) putU32(out, 0x08074b50);
      putU32(out, crc);
      if (e.zip64) {
        putU64(out, packedSize);
        putU64(out, size);
      } else {
        putU32(out, packedSize);
        putU32(out, size);
      }
    }
    putU32(directory, 0x02014b50);
    putU16(directory, 20);
    putU16(directory, 20);
    putU16(directory, flags);
    putU16(directory, method);
    putU32(directory, 0x00210000);
    putU32(directory, crc);
    putU32(directory, e.zip64 ? wide : packedSize);
    putU32(directory, e.zip64 ? wide : size);
    putU16(directory, uint32_t(e.name.size()));
    putU16(directory, e.zip64 ? 28 : 0);  // extra
    putU16(directory, 0);                 // comment
    putU16(directory, 0);                 // disk
    putU16(directory, 0);                 // internal attributes
    putU32(directory, 0);                 // external attributes
    putU32(directory, e.zip64 ? wide : offset);
    directory += e.name;
    if (e.zip64) {
      putU16(directory, 1);
      putU16(directory, 24);
      putU64(directory, size);
      putU64(directory, packedSize);
      putU64(directory, offset);
    }
  }
  const uint32_t directoryAt = uint32_t(out.size());
  out += directory;
  bool zip64 = false;
  for (const ZipEntry& e : entries) zip64 = zip64 || e.zip64;
  if (zip64) {
    const uint32_t recordAt = uint32_t(out.size());
    putU32(out, 0x06064b50);
    putU64(out, 44);
    putU16(out, 45);
    putU16(out, 45);
    putU32(out, 0);
    putU32(out, 0);
    putU64(out, entries.size());
    putU64(out, entries.size());
    putU64(out, directory.size());
    putU64(out, directoryAt);
    putU32(out, 0x07064b50);
    putU32(out, 0);
    putU64(out, recordAt);
    putU32(out, 1);
  }
  putU32(out, 0x06054b50);
  putU16(out, 0);
  putU16(out, 0);
  putU16(out, zip64 ? 0xFFFF : uint32_t(entries.size()));
  putU16(out, zip64 ? 0xFFFF : uint32_t(entries.size()));
  putU32(out, zip64 ? 0xFFFFFFFF : uint32_t(directory.size()));
  putU32(out, zip64 ? 0xFFFFFFFF : directoryAt);
  putU16(out, uint32_t(comment.size()));
  out += comment;
  return out;
}

}  // namespace pimsor::test
