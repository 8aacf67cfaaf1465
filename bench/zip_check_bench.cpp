// A package is checked before it is listed. Two packages of 50 MiB on
// disk: one of incompressible entries stored as they are, one of entries
// that deflate to a little over half, mostly literals, the slowest kind of
// data to inflate. CheckPackage times the check alone; UseSkinOnDisk times
// 使用皮肤 on such a package already in the skin folder, from the click to
// "修改完成", with the GUI thread asked to paint every 5 ms meanwhile: the
// check runs on the job's thread, so each paint is answered at once
// (gui_wait_max_ms, the longest a paint waited).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "base/event_pump.h"
#include "base/files.h"
#include "base/text.h"
#include "form/memory_form.h"
#include "install/zip_check.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "views/job_view.h"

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

void UseSkinOnDisk(benchmark::State& state) {
  using namespace pimsor;
  using Clock = std::chrono::steady_clock;
  pump::bindGuiThread();
  test::TempDir tmp;
  form::MemoryForm form{design::mainWindow()};
  Program program(form);
  program.paths.skinFolder = tmp.text("Skin");
  program.state.clientZipsPath = tmp.text("ClientZips.txt");
  program.state.skinCatalogue =
      SkinCatalogue::parse("Ahri3http://share/s/x" + gbk("访问密码") + "codeAhri3");
  program.timing = {1, 1};
  JobView installer(program);
  installer.bind();
  files::createFolder(program.paths.skinFolder);
  std::filesystem::copy_file(files::toNative(package(true)),
                             files::toNative(program.paths.package({"Ahri", 3})));
  const Text done = gbk("修改完成，请进入游戏查看！");
  double worstWaitMs = 0;
  for (auto _ : state) {
    form.setText(design::透明标签_百分比, "");
    program.state.previewShown = true;
    for (design::Ctl page : {design::图片框_首页, design::图片框_选择英雄, design::图片框_设置})
      form.setVisible(page, page == design::图片框_选择英雄);
    form.setVisible(design::超级列表框_皮肤, false);
    form.setVisible(design::图片框_选择皮肤, true);
    program.state.selectedSkin = {"Ahri", 3};
    form.raise(design::图形按钮_使用皮肤, form::Event::Click);
    while (form.text(design::透明标签_百分比) != done) {
      const Clock::time_point asked = Clock::now();
      bool painted = false;
      pump::post([&] { painted = true; });
      while (!painted) pump::waitProcessingEvents(1);
      worstWaitMs = std::max(
          worstWaitMs, std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
      pump::waitProcessingEvents(5);
    }
    pump::waitProcessingEvents(5);
  }
  state.counters["gui_wait_max_ms"] = worstWaitMs;
  state.SetLabel("deflated, 50 MiB, from the click to done");
}
BENCHMARK(UseSkinOnDisk)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
