// The whole frame of the real program at 1334x750 while a part of the
// largest level is dragged round: the physics step, the puzzle, the world's
// part updates and the render. Reports the median and 99th percentile of the
// frame (targets: 1.5 ms and 3 ms on one core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Global.h"
#include "game/MorvaneSaves.h"
#include "runtime/display/stage.h"
#include "puzzle/puzzle_player.h"

namespace {

// The largest level with its first part pressed, ready to be swung round.
struct DragSetup {
  Scenario run{ScenarioOptions{.width = 1334, .height = 750}};
  std::unique_ptr<puzzletest::Player> player;
  puzzletest::PartSwing swing;

  bool start() {
    run.toStartMenu();
    player = std::make_unique<puzzletest::Player>(run);
    player->load(puzzletest::largestLevelPosition());
    return swing.press(*player);
  }
  levelkit::Vec2 pointerAt(int frame) const { return swing.pointerAt(frame); }
};

void report(benchmark::State& state, std::vector<double>& frames, const DragSetup& s) {
  if (!s.swing.held()) state.SkipWithError("the part was let go");
  std::sort(frames.begin(), frames.end());
  auto share = [&](double q) { return frames[std::min(frames.size() - 1, size_t(q * double(frames.size())))]; };
  state.counters["median_ms"] = share(0.5);
  state.counters["p99_ms"] = share(0.99);
  state.counters["parts"] = double(s.player->level.bodies.size());
}

template <class F>
double timed(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole frame as the backend runs it, render and present included.
void BM_FrameWhileDragging(benchmark::State& state) {
  DragSetup s;
  if (!s.start()) return state.SkipWithError("the part could not be pressed");
  std::vector<double> frames;
  int i = 0;
  for (auto _ : state) {
    s.player->pointer(rt::PointerKind::move, s.pointerAt(++i));
    const double seconds = timed([&] { s.run.step(); });
    state.SetIterationTime(seconds);
    frames.push_back(seconds * 1000);
  }
  report(state, frames, s);
}
BENCHMARK(BM_FrameWhileDragging)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMillisecond);

// Only the game's step of the same frame: the physics step, the world's
// part updates and the puzzle, without the render.
void BM_GameStepWhileDragging(benchmark::State& state) {
  DragSetup s;
  if (!s.start()) return state.SkipWithError("the part could not be pressed");
  std::vector<double> frames;
  int i = 0;
  for (auto _ : state) {
    const rt::Point p = s.player->toStage(s.pointerAt(++i));
    Global::getStage()->handlePointerMove(p.x, p.y);
    const double seconds = timed([&] { s.player->game().update(); });
    state.SetIterationTime(seconds);
    frames.push_back(seconds * 1000);
  }
  report(state, frames, s);
}
BENCHMARK(BM_GameStepWhileDragging)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same frame with nothing moving: what a frame costs that redraws nothing new.
void BM_FrameAtRest(benchmark::State& state) {
  DragSetup s;
  if (!s.start()) return state.SkipWithError("the part could not be pressed");
  std::vector<double> frames;
  for (auto _ : state) {
    const double seconds = timed([&] { s.run.step(); });
    state.SetIterationTime(seconds);
    frames.push_back(seconds * 1000);
  }
  report(state, frames, s);
}
BENCHMARK(BM_FrameAtRest)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
