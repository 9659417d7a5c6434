// Frame time when little or nothing changes, at 1334 x 750: a still screen,
// and one 200 x 200 bitmap moving over a full-screen background.
#include <benchmark/benchmark.h>

#include <memory>

#include "runtime/display/bitmap.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/display/stage_host.h"

using namespace rt;

namespace {

std::shared_ptr<PixelBuffer> pattern(int w, int h, bool transparent) {
  auto b = PixelBuffer::create(w, h, transparent, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0xFF000000u | uint32_t((x * 3) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
      if (!transparent || (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * w / 4) b->setPixel(x, y, c);
    }
  return b;
}

// A menu-like screen: a full-screen picture, a few drawn panels and labels.
std::shared_ptr<Stage> stillScreen() {
  auto stage = Stage::create(1334, 750);
  stage->addChild(Bitmap::create(pattern(1334, 750, false)));
  for (int i = 0; i < 6; ++i) {
    auto panel = stage->add(Sprite::create());
    panel->graphics().beginFill(0x204080, 0.8);
    panel->graphics().drawRoundRect(0, 0, 300, 80, 20);
    panel->setPosition(500, 100 + i * 100);
  }
  return stage;
}

void BM_UnchangedFrame(benchmark::State& state) {
  StageHost host(stillScreen());
  host.frame();
  for (auto _ : state) {
    host.frame();
    benchmark::DoNotOptimize(host.framebuffer().pixels);
  }
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MovingBitmapFrame(benchmark::State& state) {
  auto stage = Stage::create(1334, 750);
  stage->addChild(Bitmap::create(pattern(1334, 750, false)));
  auto moving = stage->add(Bitmap::create(pattern(200, 200, true)));
  StageHost host(stage);
  host.frame();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    moving->setPosition((frame * 7) % 1100, (frame * 3) % 520);
    host.frame();
    benchmark::DoNotOptimize(host.framebuffer().pixels);
  }
}
BENCHMARK(BM_MovingBitmapFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
