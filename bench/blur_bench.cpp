// The frosted backdrop is made on the GUI thread before the status overlay
// shows, so the window stalls for as long as this takes. A picture of the
// main window's size is timed.
#include <benchmark/benchmark.h>

#include <random>

#include "ui/backdrop.h"

namespace {

void BlurMainWindowCapture(benchmark::State& state) {
  const int w = 918, h = 627;
  std::mt19937 random(7);
  std::vector<std::vector<uint32_t>> captured(w, std::vector<uint32_t>(h));
  for (auto& column : captured)
    for (auto& c : column) c = random() & 0xFFFFFF;
  for (auto _ : state) benchmark::DoNotOptimize(pimsor::ui::blurCapture(captured, w, h));
}
BENCHMARK(BlurMainWindowCapture)->Unit(benchmark::kMillisecond);

}  // namespace
