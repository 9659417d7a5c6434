// One whole world frame of the behaviour scenario: the key-driven player,
// the collision condition, the activators that remove the crate and play
// its sound, and the following camera with the view and back layers.
// Target: one frame under 0.5 ms natively.
#include <benchmark/benchmark.h>

#include <memory>

#include "world_parts/behaviour_scenario.h"

namespace {

using namespace behaviour;

// Frames run through the scenario's 600 frames again and again: the level
// is reloaded (untimed) after each run, so the frames before and after the
// crate goes are both measured.
void BehaviourScenarioFrame(benchmark::State& state) {
  auto w = scenario();
  w->press(rt::Keyboard::RIGHT);
  int frame = 0;
  for (auto _ : state) {
    w->frame();
    if (++frame == 600) {
      state.PauseTiming();
      w->world->clearLevel();
      w->world->loadLevel("level", 0, false);
      w->press(rt::Keyboard::RIGHT);
      frame = 0;
      state.ResumeTiming();
    }
  }
  state.counters["sounds"] = static_cast<double>(w->sounds.size());
}
BENCHMARK(BehaviourScenarioFrame)->Unit(benchmark::kMicrosecond);

// The part passes alone, without the space step: what the behaviour kinds
// cost on top of the physics.
void BehaviourPartPasses(benchmark::State& state) {
  auto w = scenario();
  w->press(rt::Keyboard::RIGHT);
  VektPartList& parts = w->parts();
  for (auto _ : state) {
    parts.updateConditions();
    parts.updateKeys();
    parts.updateActivators(w->world->getViewCorner1(), w->world->getViewCorner2());
    benchmark::DoNotOptimize(parts.updateCameras());
  }
}
BENCHMARK(BehaviourPartPasses)->Unit(benchmark::kMicrosecond);

}  // namespace
