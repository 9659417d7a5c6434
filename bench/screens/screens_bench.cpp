// The screens are built once when the game starts (a one-frame hitch after
// the loading bar) and then only moved: building them should stay within a
// few frames' time, and switching a screen well under a millisecond.
#include <benchmark/benchmark.h>

#include <memory>

#include "frame/Preloader.h"
#include "frame/scenario.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneMenu.h"
#include "runtime/trace.h"

namespace {

// The web edition at its start menu on a 1334 x 750 screen, once per run.
Scenario& program() {
  static std::unique_ptr<Scenario> s = [] {
    rt::TraceCapture quiet;
    auto run = std::make_unique<Scenario>(ScenarioOptions{.width = 1334, .height = 750});
    while (!run->client->preloader()->isPlayButtonShown()) run->step();
    run->click(667, 375);
    while (!run->game() || !run->game()->isInitialized()) run->step();
    return run;
  }();
  return *s;
}

void BM_BuildAllScreens(benchmark::State& state) {
  MorvaneGame& game = *program().game()->ZM;
  rt::TraceCapture quiet;
  for (auto _ : state) {
    MorvaneMenu menu(rt::Sprite::create(), rt::Sprite::create(), game);
    benchmark::DoNotOptimize(menu.selectLevelButtons.data());
  }
}
BENCHMARK(BM_BuildAllScreens)->Unit(benchmark::kMillisecond);

void BM_PauseAndBackToGameplay(benchmark::State& state) {
  MorvaneMenu& menu = *program().game()->ZM->getMorvaneMenu();
  for (auto _ : state) {
    menu.showPauseMenu();
    menu.showGameplay();
  }
}
BENCHMARK(BM_PauseAndBackToGameplay)->Unit(benchmark::kMicrosecond);

// Opening refreshes all 60 level buttons.
void BM_OpenLevelSelect(benchmark::State& state) {
  MorvaneMenu& menu = *program().game()->ZM->getMorvaneMenu();
  for (auto _ : state) {
    menu.showLevelSelectMenu();
    menu.showGameplay();
  }
}
BENCHMARK(BM_OpenLevelSelect)->Unit(benchmark::kMicrosecond);

}  // namespace
