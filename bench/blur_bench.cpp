// The frosted backdrop is made on the GUI thread before the status overlay
// shows, so the window stalls for as long as this takes. Pictures of the
// main window's size at 100 % (918 × 627) and at 150 % (1377 × 940) are
// timed; the second must stay under 25 ms.
#include <benchmark/benchmark.h>

#include <random>

#include "ui/backdrop.h"

namespace {

void BlurMainWindowCapture(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::mt19937 random(7);
  std::vector<std::vector<uint32_t>> captured(w, std::vector<uint32_t>(h));
  for (auto& column : captured)
    for (auto& c : column) c = random() & 0xFFFFFF;
  for (auto _ : state) benchmark::DoNotOptimize(pimsor::ui::blurCapture(captured, w, h));
}
BENCHMARK(BlurMainWindowCapture)
    ->Args({918, 627})
    ->Args({1377, 940})
    ->Unit(benchmark::kMillisecond);

}  // namespace
