// The eight menu-art batches run inside the loading bar: together they must
// stay under 150 ms on a 1334 x 750 screen, the start-up's common size.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "art/MenuArt.h"
#include "game/Assets.h"
#include "runtime/display/registry.h"
#include "runtime/trace.h"

namespace {

using Batch = void (Assets::*)();
const std::vector<Batch> kBatches = {&Assets::build_batch1_0, &Assets::build_batch1_1, &Assets::build_batch2_0,
                                     &Assets::build_batch3_0, &Assets::build_batch3_1, &Assets::build_batch4_0,
                                     &Assets::build_batch5_0, &Assets::build_batch5_1};

void runBatches(benchmark::State& state, int width, int height, int only) {
  art::registerMenuArt(rt::Registry::global());
  rt::TraceCapture quiet;
  for (auto _ : state) {
    Assets assets(width, height);
    for (int i = 0; i < static_cast<int>(kBatches.size()); ++i) {
      // A single batch still needs the ones before it (1_1 draws over 1_0).
      if (only < 0 || i <= only) (assets.*kBatches[i])();
    }
    benchmark::DoNotOptimize(assets.selectLevel.data());
    quiet.clear();
  }
}

void BM_AllBatches(benchmark::State& state) {
  runBatches(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), -1);
}
BENCHMARK(BM_AllBatches)->Args({1334, 750})->Args({2048, 1536})->Args({480, 320})->Unit(benchmark::kMillisecond);

}  // namespace
