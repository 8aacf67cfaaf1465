/*
 * Tests the ZIP package check on archives that test::makeZip builds from generated data. Many
 * archives are then altered at offsets found by searching for record signatures, and each must
 * give one stated Verdict from zip::checkBytes or zip::checkFile. The table test covers valid
 * layouts and each kind of fault. The later tests cover files on disk, damage in each entry of a
 * large archive, and the inflated-size limit and cancel flag given as the second argument.
 */
#include <gtest/gtest.h>

#include <functional>

#include "install/zip_check.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

using namespace pimsor;
using zip::Verdict;

namespace {

// Compressible enough for deflate to matter, varied enough to span blocks.
std::string texture(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    // A linear congruential step; unsigned 32-bit wraparound makes the bytes the same for a given
    // seed on every run.
    seed = seed * 1103515245 + 12345;
    // The state's top four bits give the low nibble and the 64-byte band number mod 7 gives the
    // high one, so every byte lies in 0..111; for i = 130 the band is 2, adding 32.
    out[i] = char((seed >> 28) + (i / 64 % 7) * 16);
  }
  return out;
}

const std::vector<test::ZipEntry> kStored{{"DATA/Characters/Ahri/Ahri.skn", texture(3000, 1)},
                                          {"DATA/Characters/Ahri/Ahri_3.dds", texture(700, 2)}};
// The 400000-byte entry spans several deflate blocks, and the directory entry with empty data
// checks an entry that holds nothing.
const std::vector<test::ZipEntry> kDeflated{
    {"DATA/Characters/Ahri/Ahri.skn", texture(400000, 3), true},
    {"DATA/Characters/Ahri/", "", false},
    {"DATA/Characters/Ahri/Ahri_3.dds", texture(5000, 4), true}};

// Byte position of the n-th (0-based) occurrence of a record signature.
size_t recordAt(const std::string& archive, uint32_t signature, int n = 0) {
  std::string sig;
  test::putU32(sig, signature);
  size_t at = archive.find(sig);
  while (n-- > 0 && at != std::string::npos) at = archive.find(sig, at + 1);
  return at;
}

// Overwrites four bytes in place with the little-endian value, so the archive's length and every
// later offset stay unchanged.
void setU32(std::string& archive, size_t at, uint32_t value) {
  std::string bytes;
  test::putU32(bytes, value);
  archive.replace(at, 4, bytes);
}

void setU16(std::string& archive, size_t at, uint16_t value) {
  std::string bytes;
  test::putU16(bytes, value);
  archive.replace(at, 2, bytes);
}

void setU64(std::string& archive, size_t at, uint64_t value) {
  std::string bytes;
  test::putU64(bytes, value);
  archive.replace(at, 8, bytes);
}

// Signatures of the local header, central directory record, end of central directory record, ZIP64
// end record and ZIP64 end locator, as the ZIP format defines them.
constexpr uint32_t kLocal = 0x04034b50, kCentral = 0x02014b50, kEnd = 0x06054b50;
constexpr uint32_t kZip64End = 0x06064b50, kZip64Locator = 0x07064b50;

}  // namespace

TEST(ZipCheck, ArchivesAndWhatIsNotOne) {
  const std::string stored = test::makeZip(kStored);
  const std::string deflated = test::makeZip(kDeflated);
  const std::string zip64 = test::makeZip({{"a.bin", texture(9000, 5), false, false, true, true}});
  const std::string zip64Descriptor =
      test::makeZip({{"a.bin", texture(9000, 5), true, true, true, true}});
  using Change = std::function<void(std::string&)>;
  struct Case {
    const char* name;
    std::string archive;
    Change change;
    Verdict verdict;
  } cases[] = {
      {"valid stored", stored, {}, Verdict::sound},
      {"valid deflated", deflated, {}, Verdict::sound},
      {"data descriptors with signature",
       test::makeZip({{"a.bin", texture(9000, 5), true, true}, {"b.bin", "plain", false, true}}),
       {},
       Verdict::sound},
      {"data descriptors without signature",
       test::makeZip({{"a.bin", texture(9000, 5), true, true, false}}),
       {},
       Verdict::sound},
      {"archive comment", test::makeZip(kStored, "made by hand PK\x05\x06"), {}, Verdict::sound},
      {"ZIP64 fields and end records",
       test::makeZip({{"a.bin", texture(9000, 5), true, false, true, true},
                      {"b.bin", "plain", false, false, true, false}}),
       {},
       Verdict::sound},
      {"ZIP64 local fields and 24-byte descriptors",
       test::makeZip({{"a.bin", texture(9000, 5), true, true, true, true},
                      {"b.bin", "plain", false, true, false, true}}),
       {},
       Verdict::sound},

      {"empty file", "", {}, Verdict::notAnArchive},
      {"an HTML page",
       "<!DOCTYPE "
       "html><html><head><title>\xe9\x93\xbe\xe6\x8e\xa5\xe5\xb7\xb2\xe5\xa4\xb1\xe6\x95\x88"
       "</title></head><body>This share has expired.</body></html>\r\n",
       {},
       Verdict::notAnArchive},
      {"truncated by one byte", deflated, [](std::string& a) { a.pop_back(); }, Verdict::cutShort},
      {"truncated to half", deflated, [](std::string& a) { a.resize(a.size() / 2); },
       Verdict::cutShort},
      {"bytes after the end record", stored, [](std::string& a) { a += "\r\n"; },
       Verdict::cutShort},
      {"no entries", test::makeZip({}), {}, Verdict::badDirectory},
      {"bytes before the archive", stored, [](std::string& a) { a.insert(0, "MZ"); },
       Verdict::badDirectory},
      {"more entries counted than listed", stored,
       [](std::string& a) {
         // End record offsets 8 and 10 hold the entry counts on this disk and in total; both
         // become 3 against the two central records present.
         setU16(a, recordAt(a, kEnd) + 8, 3);
         setU16(a, recordAt(a, kEnd) + 10, 3);
       },
       Verdict::badDirectory},
      {"directory size too small", stored,
       [](std::string& a) { setU32(a, recordAt(a, kEnd) + 12, 40); }, Verdict::badDirectory},

      {"bad CRC of stored data", stored,
       [](std::string& a) { a[30 + kStored[0].name.size() + 10] ^= 1; }, Verdict::badData},
      {"bad CRC of deflated data", deflated,
       [](std::string& a) {
         // The CRC sits at offset 14 in the local header and 16 in the central record; changing
         // both keeps the headers agreeing, so only the data can disagree and the verdict is
         // badData, not headerMismatch.
         setU32(a, recordAt(a, kLocal) + 14, 0x12345678);
         setU32(a, recordAt(a, kCentral) + 16, 0x12345678);
       },
       Verdict::badData},
      {"garbled deflate stream", deflated,
       [](std::string& a) { a[30 + kDeflated[0].name.size() + 3] ^= 0x5A; }, Verdict::badData},
      {"recorded size larger than the data", deflated,
       [](std::string& a) {
         // The uncompressed size, at 22 locally and 24 centrally, is set one past the 400000 bytes
         // the stream yields, in both places so the fault lies in the data.
         setU32(a, recordAt(a, kLocal) + 22, 400001);
         setU32(a, recordAt(a, kCentral) + 24, 400001);
       },
       Verdict::badData},

      {"local method differs", deflated,
       [](std::string& a) { setU16(a, recordAt(a, kLocal) + 8, 0); }, Verdict::headerMismatch},
      {"local name differs", stored, [](std::string& a) { a[30] = 'X'; }, Verdict::headerMismatch},
      {"local size differs", stored,
       [](std::string& a) { setU32(a, recordAt(a, kLocal, 1) + 22, 699); },
       Verdict::headerMismatch},
      {"entry points into another", stored,
       [](std::string& a) { setU32(a, recordAt(a, kCentral, 1) + 42, 4); },
       Verdict::headerMismatch},
      {"two entries share one record", stored,
       [](std::string& a) {
         // The second central record gets local offset 0, the first entry's header, and that
         // entry's CRC, so a CRC check alone would pass.
         size_t second = recordAt(a, kCentral, 1);
         setU32(a, second + 42, 0);
         setU32(a, second + 16, test::crcOf(kStored[0].data));
       },
       Verdict::headerMismatch},

      {"encrypted entry", stored,
       [](std::string& a) {
         // General-purpose flag bit 0 is the encryption bit, at offset 6 locally and 8 centrally;
         // it is set in both so the headers still match.
         setU16(a, recordAt(a, kLocal) + 6, 1);
         setU16(a, recordAt(a, kCentral) + 8, 1);
       },
       Verdict::unsupported},
      {"ZIP64 field missing from the directory", zip64,
       [](std::string& a) { setU16(a, recordAt(a, kCentral) + 30, 0); }, Verdict::badDirectory},
      {"ZIP64 directory size disagrees", zip64,
       [](std::string& a) { setU64(a, recordAt(a, kZip64End) + 40, 10); }, Verdict::badDirectory},
      {"ZIP64 end record not where the locator says", zip64,
       [](std::string& a) { setU64(a, recordAt(a, kZip64Locator) + 8, 4); }, Verdict::badDirectory},
      {"ZIP64 local size disagrees", zip64,
       [](std::string& a) { setU64(a, recordAt(a, kLocal) + 30 + 5 + 4, 8999); },
       Verdict::headerMismatch},
      {"ZIP64 descriptor disagrees", zip64Descriptor,
       [](std::string& a) { a[recordAt(a, 0x08074b50) + 8] ^= 1; }, Verdict::headerMismatch},
      {"ZIP64 size past any file", zip64,
       [](std::string& a) { setU64(a, recordAt(a, kCentral) + 46 + 5 + 4, uint64_t(1) << 63); },
       Verdict::badDirectory},
      {"ZIP64 archive split over disks", zip64,
       [](std::string& a) { setU32(a, recordAt(a, kZip64Locator) + 16, 2); }, Verdict::unsupported},
      {"bzip2 entry", stored,
       [](std::string& a) {
         // Method 12 is bzip2 in the ZIP format; set in both headers so only the method is at
         // fault.
         setU16(a, recordAt(a, kLocal) + 8, 12);
         setU16(a, recordAt(a, kCentral) + 10, 12);
       },
       Verdict::unsupported},
  };
  // Cases are taken without const because each change edits its own copy of the archive in place.
  for (Case& c : cases) {
    if (c.change) c.change(c.archive);
    EXPECT_EQ(zip::checkBytes(c.archive), c.verdict)
        << c.name << ": " << zip::describe(zip::checkBytes(c.archive));
  }
}

TEST(ZipCheck, FilesOnDisk) {
  test::TempDir tmp;
  tmp.writeFile(gbk("皮肤\\Ahri3.zip"), test::makeZip(kDeflated));
  tmp.writeFile(gbk("皮肤\\Ahri4.zip"), "<html>expired</html>");
  EXPECT_EQ(zip::checkFile(tmp.text(gbk("皮肤\\Ahri3.zip"))), Verdict::sound);
  EXPECT_EQ(zip::checkFile(tmp.text(gbk("皮肤\\Ahri4.zip"))), Verdict::notAnArchive);
  // A file that cannot be opened gives unreadable, kept apart from notAnArchive.
  EXPECT_EQ(zip::checkFile(tmp.text("missing.zip")), Verdict::unreadable);
}

// A large package is checked on several threads: a fault in any part of it
// is still found, and the same fault gives the same verdict.
TEST(ZipCheck, LargePackagesOnDisk) {
  test::TempDir tmp;
  std::vector<test::ZipEntry> entries;
  // Four entries of 6u << 20 = 6291456 bytes each; odd-numbered ones are deflated.
  for (uint32_t i = 0; i < 4; ++i)
    entries.push_back({"DATA/part" + std::to_string(i) + ".dds", texture(6u << 20, i), i % 2 == 1});
  const std::string archive = test::makeZip(entries);
  tmp.writeFile("big.zip", archive);
  EXPECT_EQ(zip::checkFile(tmp.text("big.zip")), Verdict::sound);
  for (uint32_t i = 0; i < 4; ++i) {
    std::string damaged = archive;
    // Data starts 30 bytes plus the name's length after the i-th local header; this formula takes
    // the local extra field as empty.
    size_t data = recordAt(damaged, kLocal, int(i)) + 30 + entries[i].name.size();
    // One bit is flipped 100 bytes into entry i's data, with each entry damaged alone in turn.
    damaged[data + 100] ^= 0x20;
    tmp.writeFile("big.zip", damaged);
    EXPECT_EQ(zip::checkFile(tmp.text("big.zip")), Verdict::badData) << "entry " << i;
  }
}

// The limit counts what every entry says it inflates to, before any is
// inflated; a cancel is seen before the first piece of data.
TEST(ZipCheck, InflatedSizeLimitAndCancel) {
  const std::string deflated = test::makeZip(kDeflated);
  const int64_t total = 400000 + 5000;
  EXPECT_EQ(zip::checkBytes(deflated, {total, nullptr}), Verdict::sound);
  // The limit is 405000, the two files' declared sizes; one byte under it is refused, so a limit
  // equal to the total passes.
  EXPECT_EQ(zip::checkBytes(deflated, {total - 1, nullptr}), Verdict::tooLarge);
  // Set before the call, so the check returns cancelled even for archives that are sound and
  // within the limit, stored or deflated.
  const std::atomic<bool> cancelled{true};
  EXPECT_EQ(zip::checkBytes(deflated, {total, &cancelled}), Verdict::cancelled);
  EXPECT_EQ(zip::checkBytes(test::makeZip(kStored), {total, &cancelled}), Verdict::cancelled);

  // ZIP64 sizes that add up past any integer are over the limit, not back
  // under it.
  std::vector<test::ZipEntry> two{{"a", "x", false, false, true, true},
                                  {"b", "y", false, false, true, true}};
  std::string huge = test::makeZip(two);
  for (int n : {0, 1}) {
    // The 46-byte central header, the one-byte name, then the four-byte header of the ZIP64 extra
    // field, whose first two values are the uncompressed and compressed sizes.
    const size_t extra = recordAt(huge, kCentral, n) + 46 + 1 + 4;
    // INT64_MAX / 2 + 1 is 2^62; two entries sum to 2^63, one past INT64_MAX, which a signed
    // 64-bit total would wrap to a negative number.
    setU64(huge, extra, uint64_t(INT64_MAX) / 2 + 1);
    setU64(huge, extra + 8, uint64_t(INT64_MAX) / 2 + 1);
  }
  EXPECT_EQ(zip::checkBytes(huge, {INT64_MAX, nullptr}), Verdict::tooLarge);
}
