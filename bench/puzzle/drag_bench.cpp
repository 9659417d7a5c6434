// A frame of the level with the most parts while one part is dragged, at
// 1334 x 750: the real program, headless, one frame per iteration with the
// pointer swinging the part about its hinge. With the retained frame only
// the part's path is redrawn; the "FullRedraw" run draws every frame whole.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "puzzle/puzzle_player.h"
#include "runtime/trace.h"

namespace {

struct Drag {
  std::unique_ptr<Scenario> run;
  std::unique_ptr<puzzletest::Player> player;
  levelkit::Vec2 pivot, grab;
  int frame = 0;
};

Drag& drag() {
  static std::unique_ptr<Drag> d = [] {
    rt::TraceCapture quiet;
    auto out = std::make_unique<Drag>();
    out->run = std::make_unique<Scenario>(ScenarioOptions{.width = 1334, .height = 750});
    out->run->stepTo(144);
    out->run->click(667, 375);
    out->run->step(3);
    out->player = std::make_unique<puzzletest::Player>(*out->run);
    auto& p = *out->player;
    int largest = 0;
    size_t most = 0;
    for (int position = 0; position < 60; ++position) {
      size_t parts = puzzletest::decodedLevel(position).bodies.size();
      if (parts > most) most = parts, largest = position;
    }
    p.load(largest);
    for (const auto& step : levelkit::solveOrder(p.level)) {
      MorvaneBody* b = p.snapBody(p.level.bodies[size_t(step.body)].uid);
      if (!b) continue;
      out->pivot = p.nowFromSolved(*b, step.pivot);
      if (auto g = p.grabPoint(step.body, out->pivot, false)) {
        out->grab = *g;
        puzzletest::StepReport report;
        p.press(out->grab, report);
        break;
      }
    }
    return out;
  }();
  return *d;
}

void dragFrames(benchmark::State& state, bool full) {
  Drag& d = drag();
  d.run->client->retainedFrame().setFullRedraw(full);
  rt::TraceCapture quiet;
  const double r = levelkit::distance(d.grab, d.pivot);
  const double a0 = std::atan2(d.grab.y - d.pivot.y, d.grab.x - d.pivot.x);
  for (auto _ : state) {
    ++d.frame;
    const double a = a0 + 0.25 * std::sin(d.frame * 0.1);
    d.player->pointer(rt::PointerKind::move, {d.pivot.x + r * std::cos(a), d.pivot.y + r * std::sin(a)});
    d.run->step();
  }
  d.run->client->retainedFrame().setFullRedraw(false);
}

void BM_PuzzleDragFrame(benchmark::State& state) { dragFrames(state, false); }
void BM_PuzzleDragFrameFullRedraw(benchmark::State& state) { dragFrames(state, true); }
BENCHMARK(BM_PuzzleDragFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PuzzleDragFrameFullRedraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
