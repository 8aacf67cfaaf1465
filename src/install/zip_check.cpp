#include "install/zip_check.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "base/files.h"

namespace pimsor::zip {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kDescriptorSignature = 0x08074b50;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kMaxComment = 65535;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kEncrypted = 0x0001;
constexpr uint16_t kHasDescriptor = 0x0008;
constexpr uint16_t kStrongEncryption = 0x0040;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// A 16- or 32-bit field holding this says "see the ZIP64 field".
constexpr uint16_t kMax16 = 0xFFFF;
constexpr uint32_t kMax32 = 0xFFFFFFFF;
constexpr size_t kChunk = 256 * 1024;
// Below this much packed data per thread, a thread costs more than it saves.
constexpr int64_t kBytesPerThread = 8 << 20;
constexpr unsigned kMaxThreads = 4;

uint16_t u16(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return uint16_t(b[0] | b[1] << 8);
}

uint32_t u32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint64_t u64(const char* p) {
  return uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32;
}

// Sizes and offsets beyond this are no file's.
constexpr uint64_t kMaxOffset = uint64_t(INT64_MAX);

struct Entry {
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t packedSize = 0;
  uint64_t size = 0;
  int64_t localOffset = 0;
  int64_t dataAt = 0;
  std::string name;
};

struct End {
  int64_t at = 0;            // the end record
  int64_t directoryEnd = 0;  // where the directory must end: the first end record
  uint64_t entries = 0;
  uint64_t directorySize = 0;
  uint64_t directoryOffset = 0;
};

// The values of a ZIP64 extra field (id 1) in `extra`, in the order they
// are present; none when there is no such field or a field runs past the
// end.
std::optional<std::string_view> zip64Field(std::string_view extra) {
  while (extra.size() >= 4) {
    const uint16_t id = u16(extra.data());
    const size_t size = u16(extra.data() + 2);
    if (size > extra.size() - 4) return std::nullopt;
    if (id == kZip64ExtraId) return extra.substr(4, size);
    extra.remove_prefix(4 + size);
  }
  return std::nullopt;
}

// Takes the next 64-bit value of a ZIP64 field where the header's own
// field says so.
bool widen(std::string_view& field, uint32_t narrow, uint64_t& value) {
  if (narrow != kMax32) {
    value = narrow;
    return true;
  }
  if (field.size() < 8) return false;
  value = u64(field.data());
  field.remove_prefix(8);
  return true;
}

// The ZIP64 end record that the locator before the end record points at.
// It must end where the locator begins, and holds the directory's place.
Verdict readZip64End(Source& in, int64_t locatorAt, const char* locator, End& end) {
  if (u32(locator + 4) != 0 || u32(locator + 16) > 1) return Verdict::unsupported;  // split
  const uint64_t at = u64(locator + 8);
  if (at > uint64_t(locatorAt) || uint64_t(locatorAt) - at < kZip64EndSize)
    return Verdict::badDirectory;
  char r[kZip64EndSize];
  if (!in.read(int64_t(at), r, sizeof r)) return Verdict::unreadable;
  if (u32(r) != kZip64EndSignature || at + 12 + u64(r + 4) != uint64_t(locatorAt))
    return Verdict::badDirectory;
  if (u32(r + 16) != 0 || u32(r + 20) != 0 || u64(r + 24) != u64(r + 32))
    return Verdict::unsupported;
  end.directoryEnd = int64_t(at);
  end.entries = u64(r + 32);
  end.directorySize = u64(r + 40);
  end.directoryOffset = u64(r + 48);
  return Verdict::sound;
}

// No end record: a download cut short still starts like an archive, a web
// page does not.
Verdict withoutEnd(Source& in) {
  char start[4];
  return in.size() >= 4 && in.read(0, start, sizeof start) && u32(start) == kLocalSignature
             ? Verdict::cutShort
             : Verdict::notAnArchive;
}

// The record whose comment runs exactly to the end of the data; searching
// backwards keeps a signature inside a comment from being taken for it. A
// ZIP64 locator right before it leads to the ZIP64 end record, whose values
// stand for the record's.
Verdict findEnd(Source& in, End& end) {
  const int64_t size = in.size();
  if (size < int64_t(kEndSize)) return withoutEnd(in);
  const size_t tailSize = size_t(std::min<int64_t>(size, kEndSize + kMaxComment));
  std::string tail(tailSize, '\0');
  if (!in.read(size - int64_t(tailSize), tail.data(), tailSize)) return Verdict::unreadable;
  for (size_t at = tailSize - kEndSize + 1; at-- > 0;) {
    const char* p = tail.data() + at;
    if (u32(p) != kEndSignature || at + kEndSize + u16(p + 20) != tailSize) continue;
    end.at = size - int64_t(tailSize - at);
    end.directoryEnd = end.at;
    const int64_t locatorAt = end.at - int64_t(kZip64LocatorSize);
    if (at >= kZip64LocatorSize && u32(p - kZip64LocatorSize) == kZip64LocatorSignature)
      return readZip64End(in, locatorAt, p - kZip64LocatorSize, end);
    if (u16(p + 4) != 0 || u16(p + 6) != 0 || u16(p + 8) != u16(p + 10))
      return Verdict::unsupported;
    end.entries = u16(p + 10);
    end.directorySize = u32(p + 12);
    end.directoryOffset = u32(p + 16);
    // Values that send to a ZIP64 record that is not there.
    if (end.entries == kMax16 || end.directorySize == kMax32 || end.directoryOffset == kMax32)
      return Verdict::badDirectory;
    return Verdict::sound;
  }
  return withoutEnd(in);
}

// One entry of the central directory at `p`, its variable part included.
Verdict readDirectoryEntry(const char* p, Entry& e) {
  e.flags = u16(p + 8);
  e.method = u16(p + 10);
  e.crc = u32(p + 16);
  const uint16_t nameSize = u16(p + 28);
  e.name.assign(p + kDirectoryEntrySize, nameSize);
  std::string_view field;
  const uint32_t packed = u32(p + 20), size = u32(p + 24), offset = u32(p + 42);
  const uint16_t disk = u16(p + 34);
  if (size == kMax32 || packed == kMax32 || offset == kMax32 || disk == kMax16) {
    auto found = zip64Field({p + kDirectoryEntrySize + nameSize, u16(p + 30)});
    if (!found) return Verdict::badDirectory;
    field = *found;
  }
  uint64_t localOffset = 0;
  if (!widen(field, size, e.size) || !widen(field, packed, e.packedSize) ||
      !widen(field, offset, localOffset))
    return Verdict::badDirectory;
  if (disk == kMax16 ? field.size() < 4 || u32(field.data()) != 0 : disk != 0)
    return Verdict::unsupported;
  if (e.size > kMaxOffset || e.packedSize > kMaxOffset || localOffset > kMaxOffset)
    return Verdict::badDirectory;
  e.localOffset = int64_t(localOffset);
  if ((e.flags & (kEncrypted | kStrongEncryption)) ||
      (e.method != kStored && e.method != kDeflated))
    return Verdict::unsupported;
  if (e.method == kStored && e.packedSize != e.size) return Verdict::badDirectory;
  return Verdict::sound;
}

Verdict readDirectory(Source& in, const End& end, std::vector<Entry>& entries) {
  if (end.entries == 0) return Verdict::badDirectory;
  // The directory sits right before the end records: anything between
  // them, or a directory reaching past them, is no archive written whole.
  if (end.directoryOffset > uint64_t(end.directoryEnd) ||
      uint64_t(end.directoryEnd) - end.directoryOffset != end.directorySize ||
      end.directorySize > std::numeric_limits<size_t>::max())
    return Verdict::badDirectory;
  std::string directory(size_t(end.directorySize), '\0');
  if (!in.read(int64_t(end.directoryOffset), directory.data(), directory.size()))
    return Verdict::unreadable;
  size_t at = 0;
  for (uint64_t i = 0; i < end.entries; ++i) {
    if (directory.size() - at < kDirectoryEntrySize) return Verdict::badDirectory;
    const char* p = directory.data() + at;
    if (u32(p) != kDirectorySignature) return Verdict::badDirectory;
    size_t variable = size_t(u16(p + 28)) + u16(p + 30) + u16(p + 32);
    if (directory.size() - at - kDirectoryEntrySize < variable) return Verdict::badDirectory;
    Entry e;
    if (Verdict v = readDirectoryEntry(p, e); v != Verdict::sound) return v;
    entries.push_back(std::move(e));
    at += kDirectoryEntrySize + variable;
  }
  return at == directory.size() ? Verdict::sound : Verdict::badDirectory;
}

// A value of a local header: the directory's, or zero where a data
// descriptor carries it instead.
bool agrees(uint64_t local, uint64_t directory, bool deferred) {
  return local == directory || (deferred && local == 0);
}

// The data descriptor after an entry's data: crc and both sizes, with or
// without the optional signature in front, the sizes 8 bytes wide after a
// local header with a ZIP64 field (some writers differ, so the other width
// is tried too). Sets where it ends.
Verdict readDescriptor(Source& in, const Entry& e, bool wide, int64_t limit, int64_t& recordEnd) {
  char d[24];
  const int64_t room = std::min<int64_t>(limit - recordEnd, sizeof d);
  if (room < 12) return Verdict::headerMismatch;
  if (!in.read(recordEnd, d, size_t(room))) return Verdict::unreadable;
  const bool signature = u32(d) == kDescriptorSignature;
  for (bool eight : {wide, !wide}) {
    for (size_t skip : {signature ? size_t(4) : size_t(0), size_t(0)}) {
      const size_t length = skip + (eight ? 20 : 12);
      if (int64_t(length) > room) continue;
      const char* f = d + skip;
      const uint64_t packed = eight ? u64(f + 4) : u32(f + 4);
      const uint64_t size = eight ? u64(f + 12) : u32(f + 8);
      if (u32(f) != e.crc || packed != e.packedSize || size != e.size) continue;
      recordEnd += int64_t(length);
      return Verdict::sound;
    }
  }
  return Verdict::headerMismatch;
}

// The local header and, when the entry has one, its data descriptor; sets
// where the data starts and where the entry's record ends. A size of
// 0xFFFFFFFF stands for the pair of sizes in the header's ZIP64 field.
Verdict readLocal(Source& in, const Entry& e, int64_t limit, int64_t& dataAt, int64_t& recordEnd) {
  char h[kLocalHeaderSize];
  if (e.localOffset > limit - int64_t(kLocalHeaderSize)) return Verdict::headerMismatch;
  if (!in.read(e.localOffset, h, sizeof h)) return Verdict::unreadable;
  const uint16_t flags = u16(h + 6);
  const bool deferred = flags & kHasDescriptor;
  const size_t nameSize = u16(h + 26), extraSize = u16(h + 28);
  if (u32(h) != kLocalSignature || u16(h + 8) != e.method || (flags & kEncrypted) ||
      deferred != bool(e.flags & kHasDescriptor) || nameSize != e.name.size() ||
      !agrees(u32(h + 14), e.crc, deferred))
    return Verdict::headerMismatch;
  const int64_t nameAt = e.localOffset + int64_t(kLocalHeaderSize);
  dataAt = nameAt + int64_t(nameSize + extraSize);
  if (dataAt > limit || uint64_t(limit - dataAt) < e.packedSize) return Verdict::headerMismatch;
  recordEnd = dataAt + int64_t(e.packedSize);
  std::string variable(nameSize + extraSize, '\0');
  if (!in.read(nameAt, variable.data(), variable.size())) return Verdict::unreadable;
  if (std::string_view(variable).substr(0, nameSize) != e.name) return Verdict::headerMismatch;

  const auto zip64 = zip64Field(std::string_view(variable).substr(nameSize));
  std::string_view field = zip64.value_or(std::string_view());
  const uint32_t size = u32(h + 22), packed = u32(h + 18);
  uint64_t localSize = 0, localPacked = 0;
  // A ZIP64 field in a local header holds both sizes, whichever says so.
  if ((size == kMax32 || packed == kMax32) && field.size() >= 16) {
    localSize = u64(field.data());
    localPacked = u64(field.data() + 8);
  } else if (!widen(field, size, localSize) || !widen(field, packed, localPacked)) {
    return Verdict::headerMismatch;
  }
  if (!agrees(localSize, e.size, deferred) || !agrees(localPacked, e.packedSize, deferred))
    return Verdict::headerMismatch;
  if (!deferred) return Verdict::sound;
  return readDescriptor(in, e, zip64.has_value(), limit, recordEnd);
}

Verdict checkStored(Source& in, const Entry& e, int64_t dataAt, std::vector<char>& buffer,
                    const Limits& limits) {
  uLong crc = crc32(0, nullptr, 0);
  for (int64_t done = 0; done < int64_t(e.size);) {
    if (limits.cancelled && *limits.cancelled) return Verdict::cancelled;
    size_t piece = size_t(std::min<int64_t>(int64_t(e.size) - done, int64_t(buffer.size())));
    if (!in.read(dataAt + done, buffer.data(), piece)) return Verdict::unreadable;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), uInt(piece));
    done += int64_t(piece);
  }
  return crc == e.crc ? Verdict::sound : Verdict::badData;
}

struct Inflater {
  z_stream z{};
  bool ready = inflateInit2(&z, -MAX_WBITS) == Z_OK;
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

// Sound only when zlib reports the end of the stream, every byte of output
// has been read, the stream used exactly the packed data and gave exactly
// the recorded size. Output can still be pending inside zlib when the input
// is used up (a buffer that filled during a long run), so running out of
// input ends the entry only when zlib cannot go on without more.
Verdict checkDeflated(Source& in, const Entry& e, int64_t dataAt, std::vector<char>& input,
                      std::vector<char>& output, const Limits& limits) {
  Inflater inflater;
  if (!inflater.ready) return Verdict::unreadable;
  z_stream& z = inflater.z;
  uLong crc = crc32(0, nullptr, 0);
  uint64_t produced = 0;
  int64_t consumed = 0;
  for (;;) {
    if (limits.cancelled && *limits.cancelled) return Verdict::cancelled;
    if (z.avail_in == 0 && consumed < int64_t(e.packedSize)) {
      size_t piece =
          size_t(std::min<int64_t>(int64_t(e.packedSize) - consumed, int64_t(input.size())));
      if (!in.read(dataAt + consumed, input.data(), piece)) return Verdict::unreadable;
      consumed += int64_t(piece);
      z.next_in = reinterpret_cast<Bytef*>(input.data());
      z.avail_in = uInt(piece);
    }
    z.next_out = reinterpret_cast<Bytef*>(output.data());
    z.avail_out = uInt(output.size());
    // Z_BUF_ERROR: no progress without more input, which the entry lacks.
    const int status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) return Verdict::badData;
    size_t got = output.size() - z.avail_out;
    produced += got;
    if (produced > e.size) return Verdict::badData;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(output.data()), uInt(got));
    if (status == Z_STREAM_END) break;
  }
  bool exact = z.avail_in == 0 && consumed == int64_t(e.packedSize) && produced == e.size;
  return exact && crc == e.crc ? Verdict::sound : Verdict::badData;
}

class BytesSource final : public Source {
 public:
  explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
  int64_t size() const override { return int64_t(bytes_.size()); }
  bool read(int64_t offset, char* out, size_t count) override {
    if (offset < 0 || uint64_t(offset) > bytes_.size() || bytes_.size() - size_t(offset) < count)
      return false;
    std::memcpy(out, bytes_.data() + offset, count);
    return true;
  }

 private:
  std::string_view bytes_;
};

class FileSource final : public Source {
 public:
  explicit FileSource(const Text& path) : in_(files::toNative(path), std::ios::binary) {
    if (in_ && in_.seekg(0, std::ios::end)) size_ = in_.tellg();
  }
  bool open() const { return bool(in_) && size_ >= 0; }
  int64_t size() const override { return size_; }
  bool read(int64_t offset, char* out, size_t count) override {
    if (offset < 0 || offset > size_ || size_ - offset < int64_t(count)) return false;
    in_.seekg(offset);
    in_.read(out, std::streamsize(count));
    return bool(in_);
  }

 private:
  std::ifstream in_;
  int64_t size_ = -1;
};

// Where each entry's data lies, in file order, once the end record, the
// directory and every local header agree.
Verdict locate(Source& in, std::vector<Entry>& entries, const Limits& limits) {
  End end;
  if (Verdict v = findEnd(in, end); v != Verdict::sound) return v;
  if (Verdict v = readDirectory(in, end, entries); v != Verdict::sound) return v;
  // ZIP64 sizes can add up past any integer: each is weighed against what
  // is left of the limit.
  uint64_t left = uint64_t(std::max<int64_t>(limits.maxInflatedBytes, 0));
  for (const Entry& e : entries) {
    if (e.size > left) return Verdict::tooLarge;
    left -= e.size;
  }
  // Each record ends before the next begins: overlapping entries are a
  // trick, never something an archiver writes.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.localOffset < b.localOffset; });
  int64_t nextFree = 0;
  for (Entry& e : entries) {
    if (e.localOffset < nextFree) return Verdict::headerMismatch;
    if (Verdict v = readLocal(in, e, end.directoryOffset, e.dataAt, nextFree); v != Verdict::sound)
      return v;
  }
  return Verdict::sound;
}

Verdict checkData(Source& in, const Entry* first, const Entry* last, const Limits& limits) {
  std::vector<char> input(kChunk), output;
  for (const Entry* e = first; e != last; ++e) {
    if (e->method == kDeflated && output.empty()) output.resize(kChunk);
    Verdict v = e->method == kStored ? checkStored(in, *e, e->dataAt, input, limits)
                                     : checkDeflated(in, *e, e->dataAt, input, output, limits);
    if (v != Verdict::sound) return v;
  }
  return Verdict::sound;
}

// Runs of consecutive entries with about the same amount of packed data,
// one per thread.
std::vector<size_t> splitForThreads(const std::vector<Entry>& entries) {
  int64_t total = 0;
  for (const Entry& e : entries) total += int64_t(e.packedSize);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t runs = size_t(std::clamp<int64_t>(
      std::min<int64_t>({total / kBytesPerThread, cores, kMaxThreads, int64_t(entries.size())}), 1,
      kMaxThreads));
  std::vector<size_t> starts{0};
  int64_t sum = 0;
  for (size_t i = 0; i < entries.size() && starts.size() < runs; ++i) {
    sum += int64_t(entries[i].packedSize);
    if (sum * int64_t(runs) >= total * int64_t(starts.size()) && i + 1 < entries.size())
      starts.push_back(i + 1);
  }
  return starts;
}

}  // namespace

const char* describe(Verdict verdict) {
  switch (verdict) {
    case Verdict::sound:
      return "a sound ZIP archive";
    case Verdict::notAnArchive:
      return "not a ZIP archive: no end-of-central-directory record";
    case Verdict::cutShort:
      return "cut short: a ZIP archive's start without its end record";
    case Verdict::badDirectory:
      return "the central directory is cut short, inconsistent or empty";
    case Verdict::headerMismatch:
      return "a local header disagrees with the central directory";
    case Verdict::unsupported:
      return "encrypted, split or an unknown compression method";
    case Verdict::badData:
      return "an entry's data does not match its size and CRC-32";
    case Verdict::unreadable:
      return "the file cannot be read";
    case Verdict::tooLarge:
      return "its entries inflate to more than max_inflated_bytes";
    case Verdict::cancelled:
      return "the check was cancelled";
  }
  return "?";
}

Verdict check(Source& in, const Limits& limits) {
  std::vector<Entry> entries;
  if (Verdict v = locate(in, entries, limits); v != Verdict::sound) return v;
  return checkData(in, entries.data(), entries.data() + entries.size(), limits);
}

Verdict checkBytes(std::string_view archive, const Limits& limits) {
  BytesSource source(archive);
  return check(source, limits);
}

// Checks a run of entries with a reader of its own; nothing escapes, so no
// thread ends by an exception and no caller leaves threads unjoined.
Verdict checkRun(const Text& path, FileSource* shared, const Entry* first, const Entry* last,
                 const Limits& limits) {
  try {
    if (shared) return checkData(*shared, first, last, limits);
    FileSource own(path);
    return own.open() ? checkData(own, first, last, limits) : Verdict::unreadable;
  } catch (...) {
    return Verdict::unreadable;
  }
}

// The entries' data, the bulk of the work, is checked on several threads,
// each joined before returning. A thread that cannot be started leaves its
// entries to this one.
Verdict checkFile(const Text& path, const Limits& limits, std::vector<Text>* names) {
  FileSource source(path);
  if (!source.open()) return Verdict::unreadable;
  std::vector<Entry> entries;
  if (Verdict v = locate(source, entries, limits); v != Verdict::sound) return v;
  if (names) {
    names->clear();
    for (const Entry& e : entries) names->push_back(e.name);
  }
  const std::vector<size_t> starts = splitForThreads(entries);
  std::vector<Verdict> verdicts(starts.size(), Verdict::sound);
  auto checkRunAt = [&](size_t i, FileSource* shared) {
    size_t end = i + 1 < starts.size() ? starts[i + 1] : entries.size();
    verdicts[i] = checkRun(path, shared, entries.data() + starts[i], entries.data() + end, limits);
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < starts.size(); ++i) {
    try {
      threads.emplace_back(checkRunAt, i, nullptr);
    } catch (...) {
      break;
    }
  }
  checkRunAt(0, &source);
  for (size_t i = threads.size() + 1; i < starts.size(); ++i) checkRunAt(i, &source);
  for (std::thread& t : threads) t.join();
  for (Verdict v : verdicts) {
    if (v == Verdict::sound) continue;
    if (names) names->clear();
    return v;
  }
  return Verdict::sound;
}

std::optional<std::vector<Text>> entryNames(const Text& path) {
  FileSource source(path);
  if (!source.open()) return std::nullopt;
  End end;
  std::vector<Entry> entries;
  if (findEnd(source, end) != Verdict::sound ||
      readDirectory(source, end, entries) != Verdict::sound)
    return std::nullopt;
  std::vector<Text> names;
  for (Entry& e : entries) names.push_back(std::move(e.name));
  return names;
}

namespace {

// ASCII letters only: a name's bytes may be of any code page.
Text comparable(std::string_view name) {
  Text out(name);
  for (char& c : out) {
    c = c == '\\' ? '/' : asciiLower(c);
  }
  return out;
}

}  // namespace

bool shareAnEntry(const std::vector<Text>& a, const std::vector<Text>& b) {
  std::vector<Text> left;
  for (const Text& name : a) left.push_back(comparable(name));
  std::sort(left.begin(), left.end());
  for (const Text& name : b) {
    // Folders hold no data: two packages may both have "DATA/".
    Text key = comparable(name);
    if (key.empty() || key.back() == '/') continue;
    if (std::binary_search(left.begin(), left.end(), key)) return true;
  }
  return false;
}

}  // namespace pimsor::zip
