// The eight menu-art batches run inside the loading bar: together they must
// stay under 150 ms on a 1334 x 750 screen, the start-up's common size.
#include <benchmark/benchmark.h>

#include "art/MenuArt.h"
#include "game/Assets.h"
#include "runtime/display/registry.h"
#include "runtime/trace.h"

namespace {

void BM_AllBatches(benchmark::State& state) {
  art::registerMenuArt(rt::Registry::global());
  rt::TraceCapture quiet;
  for (auto _ : state) {
    Assets assets(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto batch : Assets::batchOrder) (assets.*batch)();
    benchmark::DoNotOptimize(assets.selectLevel.data());
    quiet.clear();
  }
}
BENCHMARK(BM_AllBatches)->Args({1334, 750})->Args({2048, 1536})->Args({480, 320})->Unit(benchmark::kMillisecond);

}  // namespace
