// Frame time when little or nothing changes, at 1334 x 750: a still screen,
// one 200 x 200 bitmap moving over a full-screen background, and glowing
// drawings and text moving by whole pixels, with the render cache off (0)
// and on (1).
#include <benchmark/benchmark.h>

#include <memory>

#include "runtime/display/bitmap.h"
#include "runtime/display/render_cache.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/display/stage_host.h"
#include "runtime/display/text_field.h"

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

// A glowing, bevelled drawing, a drawn badge and a label sliding over a
// full-screen picture by whole pixels, as a dragged piece does.
void BM_MovingFilteredDrawingFrame(benchmark::State& state) {
  RenderCache::instance().setEnabled(state.range(0) != 0);
  auto stage = Stage::create(1334, 750);
  stage->addChild(Bitmap::create(pattern(1334, 750, false)));
  auto piece = stage->add(Sprite::create());
  auto& g = piece->graphics();
  g.lineStyle(4, 0x202020);
  g.beginFill(0xC08030);
  g.drawRoundRect(0, 0, 220, 140, 30);
  g.beginFill(0x3080C0, 0.8);
  g.drawCircle(110, 70, 45);
  piece->setFilters({GlowFilter{0xFFFF60, 1, 8, 8, 2, 2}, BevelFilter{}});
  auto badge = stage->add(Shape::create());
  badge->graphics().beginFill(0x40A040, 0.9);
  badge->graphics().drawEllipse(0, 0, 160, 90);
  badge->setRotation(15);
  auto label = stage->add(TextField::create());
  label->setDefaultTextFormat(TextFormat("_sans", 24, 0xFFFFFF, true));
  label->setAutoSize(TextFieldAutoSize::Left);
  label->setText("Level 60 - drag the piece");
  StageHost host(stage);
  host.frame();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    int x = (frame * 7) % 1000, y = (frame * 3) % 500;
    piece->setPosition(x, y);
    badge->setPosition(1100 - x, 100 + y / 2);
    label->setPosition(x + 10, y + 160);
    host.frame();
    benchmark::DoNotOptimize(host.framebuffer().pixels);
  }
  RenderCache::instance().setEnabled(true);
}
BENCHMARK(BM_MovingFilteredDrawingFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("cache")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
