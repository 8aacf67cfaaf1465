// A package is checked on the GUI thread before it is listed, so the window
// stalls for as long as this takes: a 50 MiB package should take under
// 0.3 s. Two packages of that size on disk: one of incompressible entries
// stored as they are, one of entries that deflate to a little over half,
// mostly literals, the slowest kind of data to inflate.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "base/files.h"
#include "base/text.h"
#include "install/zip_check.h"
#include "support/zip_builder.h"

namespace {

// Bytes of 16 values: deflate halves them.
std::string entryData(size_t size, bool compressible, std::mt19937& random) {
  std::string out(size, '\0');
  for (char& c : out) c = char(compressible ? random() & 0x0F : random());
  return out;
}

// A package file of about kPackageSize bytes, made once and kept in the
// temporary folder for later runs.
pimsor::Text package(bool deflated) {
  auto path = std::filesystem::temp_directory_path() /
              (deflated ? "pimsor-bench-deflated.zip" : "pimsor-bench-stored.zip");
  pimsor::Text text = pimsor::gbk(path.string());
  if (std::filesystem::exists(path)) return text;
  std::mt19937 random(7);
  std::vector<pimsor::test::ZipEntry> entries;
  // Entries of 5 MiB stored, or of 8 MiB deflated to about 4.5 MiB.
  const size_t count = deflated ? 11 : 10, entrySize = deflated ? 8u << 20 : 5u << 20;
  for (size_t i = 0; i < count; ++i)
    entries.push_back(
        {"DATA/Characters/Ahri/Skins/Skin03/Textures/part" + std::to_string(i) + ".dds",
         entryData(entrySize, deflated, random), deflated});
  pimsor::files::replaceAtomically(text, pimsor::test::makeZip(entries));
  return text;
}

void CheckPackage(benchmark::State& state) {
  const bool deflated = state.range(0) != 0;
  const pimsor::Text path = package(deflated);
  for (auto _ : state) {
    if (pimsor::zip::checkFile(path) != pimsor::zip::Verdict::sound)
      state.SkipWithError("not sound");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) *
                          int64_t(std::filesystem::file_size(pimsor::files::toNative(path))));
  state.SetLabel(std::string(deflated ? "deflated, " : "stored, ") +
                 std::to_string(std::filesystem::file_size(pimsor::files::toNative(path)) >> 20) +
                 " MiB");
}
BENCHMARK(CheckPackage)
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
