// The debug window's cost per frame: nothing while hidden, its row refresh
// while shown (the game's eleven rows, bound to Global by name), and one
// full drawing of the shown window.
#include <benchmark/benchmark.h>

#include "app/Global.h"
#include "game/debug/DynamicMenu.h"
#include "runtime/display/render.h"
#include "runtime/display/stage.h"

namespace {

std::unique_ptr<DynamicMenu> gameWindow(const std::shared_ptr<rt::Stage>& stage) {
  auto access = [](std::string_view p, const std::optional<codec::Value>& v) {
    // With a value the call passes it on to Global and returns the result; without one it asks by
    // name only. The explicit Value gives both branches of the conditional one type.
    return v ? codec::Value(Global::varAccess(p, *v)) : Global::varAccess(p);
  };
  auto w = std::make_unique<DynamicMenu>("debug gameplay", stage, access);
  // The plain buttons need a handler, but nothing is clicked here, so one that does nothing serves
  // them all.
  auto none = [](rt::Event&, const std::optional<codec::Value>&) {};
  w->addButton("complete level", none);
  w->addBooleanButton("unStaticPreviousBranch");
  w->addBooleanButton("makeStaticNonDragged");
  w->addSlideBar("iconSaveIndex", 0, 6, 1);
  w->addButton("save custom", none);
  w->addButton("saveScreenshotAsPNG", none);
  w->addButton("saveAsPNG", none);
  w->addSlideBar("pngSaveSuffix", 1, 5, 1);
  w->addBooleanButton("pngIncludeBack");
  w->addBooleanButton("pngIncludeParts");
  w->addBooleanButton("pngIncludeFront");
  return w;
}

void BM_FrameWithWindow(benchmark::State& state) {
  auto stage = rt::Stage::create(1334, 750);
  auto w = gameWindow(stage);
  // The window is built in both runs and only shown for argument 1, so the difference between the
  // two is the cost of showing it.
  if (state.range(0)) w->show();
  for (auto _ : state) stage->advanceFrame();
  w->destroy();
}
BENCHMARK(BM_FrameWithWindow)->Arg(0)->Arg(1)->ArgName("shown");

void BM_DrawShownWindow(benchmark::State& state) {
  auto stage = rt::Stage::create(1334, 750);
  auto w = gameWindow(stage);
  w->show();
  // One frame passes before timing, so the window is drawn as it stands after a stage frame rather
  // than straight after show().
  stage->advanceFrame();
  // One buffer serves every iteration: its allocation is not timed, and each drawing goes over the
  // pixels of the one before.
  rt::PixelBuffer target(200, 268, false);
  for (auto _ : state) rt::renderDisplayObject(*w->mc, target);
  w->destroy();
}
BENCHMARK(BM_DrawShownWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
