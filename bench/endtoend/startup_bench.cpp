// Cold start to the main menu, Android edition, headless: the budget is
// 0.4 s natively, not counting the 119 frames the splash and the logo wait
// for (a headless run does not wait, so their frames cost only their work,
// reported apart as splash_ms; cold_start_ms is the rest).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "frame/scenario.h"
#include "runtime/trace.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// In process: the program made afresh, its splash and logo frames, then
// the loading frames until the main menu stands.
void BM_ColdStartToMainMenu(benchmark::State& state) {
  rt::TraceCapture quiet;
  double made = 0, splash = 0, toMenu = 0;
  int frames = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto run = std::make_unique<Scenario>(ScenarioOptions{.width = 1334, .height = 750});
    made += msSince(start);
    const auto splashStart = Clock::now();
    run->stepTo(119);
    splash += msSince(splashStart);
    const auto afterSplash = Clock::now();
    while (!(run->game() && run->game()->isInitialized()) && run->frame() < 2000) run->step();
    toMenu += msSince(afterSplash);
    frames = run->frame();
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["start_ms"] = made / n;
  state.counters["splash_ms"] = splash / n;
  state.counters["after_splash_ms"] = toMenu / n;
  // The budgeted figure: the start and the frames after the splash.
  state.counters["cold_start_ms"] = (made + toMenu) / n;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_ColdStartToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

// The real program started by the shell, as a player starts it: process,
// SDL, the splash and logo frames and loading, up to the first frame of the
// main menu.
void BM_ProgramColdStartToMainMenu(benchmark::State& state) {
  const std::string command = std::string("'") + ANDROID_PROGRAM + "' --headless --frames 125 >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("the program failed");
  }
}
BENCHMARK(BM_ProgramColdStartToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
