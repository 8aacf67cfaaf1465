// The package check over archives made by the archivers players and hosts
// use, at their fast and their best levels. Each archive holds entries
// whose sizes sit either side of the inflater's buffer sizes, of data that
// does not compress and of data that ends in a long run, where zlib can
// still hold output when it has taken the last input byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

#include "base/files.h"
#include "install/zip_check.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

using namespace pimsor;
using zip::Verdict;

namespace {

struct Producer {
  const char* name;
  const char* command;  // run in the entries' folder: $1 the archive, then the entries
  // Writes 0xFFFFFFFF in the local headers' sizes and the real ones in
  // ZIP64 fields, as a producer that is not told a size first does.
  bool zip64 = false;
  // The entry the damages go to; a pipe gives one entry, named "-".
  const char* damaged = nullptr;
};

const Producer kProducers[] = {
    {"python zipfile 1", "python3 -c \"$PY\" \"$@\" 1"},
    {"python zipfile 6", "python3 -c \"$PY\" \"$@\" 6"},
    {"python zipfile 9", "python3 -c \"$PY\" \"$@\" 9"},
    {"zip -1", "zip -q -1 \"$@\""},
    {"zip -9", "zip -q -9 \"$@\""},
    {"7z -mx1", "7z a -tzip -mx1 \"$@\" >/dev/null"},
    {"7z -mx9", "7z a -tzip -mx9 \"$@\" >/dev/null"},
    {"bsdtar", "out=$1; shift; bsdtar --format zip -cf \"$out\" \"$@\""},
    {"libarchive, no sizes first, level 1", "\"$LIBARCHIVE_ZIP\" 1 \"$@\"", true},
    {"libarchive, no sizes first, level 9", "\"$LIBARCHIVE_ZIP\" 9 \"$@\"", true},
    {"zip -1 from a pipe", "out=$1; shift; cat \"$@\" | zip -q -1 \"$out\" -", true, "-"},
    {"zip -9 from a pipe", "out=$1; shift; cat \"$@\" | zip -q -9 \"$out\" -", true, "-"},
};

// The level comes last, after the entries.
constexpr char kPythonZip[] =
    "import sys, zipfile\n"
    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED,"
    " compresslevel=int(sys.argv[-1])) as z:\n"
    "    for name in sys.argv[2:-1]: z.write(name)\n";

struct Entry {
  std::string name;
  size_t size;
  bool runTail;
};

std::vector<Entry> entries() {
  std::vector<Entry> out{{"empty", 0, false}, {"one", 1, false}};
  for (size_t multiple : {size_t(64) << 10, size_t(256) << 10, size_t(1) << 20})
    for (int delta : {-3, -1, 1, 2, 5, 9})
      for (bool runTail : {false, true}) {
        size_t size = multiple + size_t(std::ptrdiff_t(delta));
        out.push_back({std::to_string(size) + (runTail ? "-run" : "-noise"), size, runTail});
      }
  return out;
}

// Noise throughout, or noise whose last three quarters are one byte
// repeated, as a texture with a uniform tail.
std::string content(const Entry& e, std::mt19937& random) {
  std::string out(e.size, '\0');
  size_t noise = e.runTail ? e.size / 4 : e.size;
  for (size_t i = 0; i < noise; ++i) out[i] = char(random());
  for (size_t i = noise; i < e.size; ++i) out[i] = 'x';
  return out;
}

uint32_t u32(const std::string& a, size_t at) {
  auto b = reinterpret_cast<const unsigned char*>(a.data() + at);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint16_t u16(const std::string& a, size_t at) {
  auto b = reinterpret_cast<const unsigned char*>(a.data() + at);
  return uint16_t(b[0] | b[1] << 8);
}
void setU32(std::string& a, size_t at, uint32_t v) {
  std::string bytes;
  test::putU32(bytes, v);
  a.replace(at, 4, bytes);
}

// Where one entry's fields are in an archive: its central record, its local
// header, its data and, when it has one, the descriptor's crc field.
struct Located {
  size_t central = 0, local = 0, data = 0, descriptor = 0;
  uint32_t packed = 0;
};

Located locate(const std::string& a, const std::string& name) {
  size_t end = a.rfind(std::string("PK\5\6", 4));
  Located l;
  for (size_t at = u32(a, end + 16); u32(a, at) == 0x02014b50;
       at += 46 + u16(a, at + 28) + u16(a, at + 30) + u16(a, at + 32)) {
    if (a.compare(at + 46, u16(a, at + 28), name) != 0) continue;
    l.central = at;
    l.local = u32(a, at + 42);
    l.packed = u32(a, at + 20);
    l.data = l.local + 30 + u16(a, l.local + 26) + u16(a, l.local + 28);
    if (u16(a, l.local + 6) & 8) {
      l.descriptor = l.data + l.packed;
      if (u32(a, l.descriptor) == 0x08074b50) l.descriptor += 4;
    }
  }
  return l;
}

// The packed or the full size, `field` 0 or 4 from the first size field,
// changed everywhere the archive records it.
void changeSize(std::string& a, const Located& l, size_t field, int by) {
  for (size_t at : {l.central + 20 + field, l.local + 18 + field}) {
    if (at == l.local + 18 + field && u32(a, at) == 0) continue;  // in the descriptor
    setU32(a, at, u32(a, at) + uint32_t(by));
  }
  if (l.descriptor)
    setU32(a, l.descriptor + 4 + field, u32(a, l.descriptor + 4 + field) + uint32_t(by));
}

class Producers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(20);
    std::string list;
    for (const Entry& e : entries()) {
      tmp.writeFile("in\\" + e.name, content(e, random));
      list += " '" + e.name + "'";
    }
    names = list;
  }

  // The archive the producer makes of every entry; empty when it fails.
  std::string make(const Producer& p) {
    const Text archive = tmp.text("out.zip");
    files::removeFile(archive);
    const std::string script = std::string("cd '") + files::toNative(tmp.text("in")).string() +
                               "' && set -- '" + files::toNative(archive).string() + "'" + names +
                               " && " + p.command;
    setenv("PY", kPythonZip, 1);
    setenv("LIBARCHIVE_ZIP", LIBARCHIVE_ZIP, 1);
    if (std::system(("sh -c '" + escape(script) + "'").c_str()) != 0) return {};
    return files::readAll(archive);
  }

  static std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out;
  }

  test::TempDir tmp;
  std::string names;
};

TEST_F(Producers, EveryEntrySoundAndEveryDamageFound) {
  const std::string target = std::to_string((size_t(256) << 10) + 1) + "-run";
  for (const Producer& p : kProducers) {
    SCOPED_TRACE(p.name);
    const std::string archive = make(p);
    ASSERT_FALSE(archive.empty()) << "the producer failed (scripts/setup installs it)";
    Verdict v = zip::checkBytes(archive);
    EXPECT_EQ(v, Verdict::sound) << zip::describe(v);

    const Located l = locate(archive, p.damaged ? p.damaged : target);
    ASSERT_NE(l.central, 0u);
    EXPECT_EQ(u32(archive, l.local + 18) == 0xFFFFFFFF, p.zip64);
    struct Damage {
      const char* name;
      std::function<void(std::string&)> apply;
    } damages[] = {
        {"a flipped data byte", [&](std::string& a) { a[l.data + l.packed / 2] ^= 0x01; }},
        {"a cut stream", [&](std::string& a) { changeSize(a, l, 0, -1); }},
        {"a size one short", [&](std::string& a) { changeSize(a, l, 4, -1); }},
        {"a size one long", [&](std::string& a) { changeSize(a, l, 4, 1); }},
        {"a cut archive", [&](std::string& a) { a.resize(l.data + l.packed / 2); }},
    };
    for (const Damage& d : damages) {
      std::string damaged = archive;
      d.apply(damaged);
      EXPECT_NE(zip::checkBytes(damaged), Verdict::sound) << d.name;
    }
  }
}

}  // namespace
