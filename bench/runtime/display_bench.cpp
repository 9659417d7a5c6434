// Frame time of a busy stage: 40 turning bitmap sprites and a text field at
// 1334 x 750, each frame advanced and rendered into the framebuffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/bitmap.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/display/stage_host.h"
#include "runtime/display/text_field.h"

using namespace rt;

namespace {

// A checkerboard of 8-pixel cells cut to an ellipse. dx and dy run from -1 to just under 1 across
// the buffer, so dx * dx + dy * dy <= 1 keeps what lies inside; the corners are never written and
// stay transparent.
std::shared_ptr<PixelBuffer> piece(int w, int h, uint32_t color) {
  auto b = PixelBuffer::create(w, h, true, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
      if (dx * dx + dy * dy <= 1) b->setPixel(x, y, ((x / 8 + y / 8) % 2) ? color : 0xFF202020);
    }
  return b;
}

void BM_StageFrame(benchmark::State& state) {
  auto stage = Stage::create(1334, 750);
  stage->setColor(0x532D02);
  std::vector<std::shared_ptr<Sprite>> sprites;
  for (int i = 0; i < 40; ++i) {
    auto holder = stage->add(Sprite::create());
    // Five widths (96 to 160) and three heights (80 to 120) mix the sizes. Even at i = 39 the red
    // byte reaches only 0xF3, so the sum never carries into alpha.
    auto bmp = Bitmap::create(piece(96 + (i % 5) * 16, 80 + (i % 3) * 20, 0xFF000000u | (0x3060E0u + i * 0x050301u)),
                              PixelSnapping::Never, true);
    // Centres the picture on the holder's origin, so that rotating the holder spins it in place
    // instead of swinging it round a corner.
    bmp->setPosition(-bmp->bitmapData()->width() / 2.0, -bmp->bitmapData()->height() / 2.0);
    holder->addChild(bmp);
    holder->setPosition(60 + (i % 10) * 125, 80 + (i / 10) * 170);
    sprites.push_back(holder);
  }
  auto fps = stage->add(TextField::create());
  fps->setDefaultTextFormat(TextFormat("Calibri", 16, 0x000000));
  fps->setAutoSize(TextFieldAutoSize::Left);
  fps->setText("fps:60");
  StageHost host(stage);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->setRotation(frame * 1.5 + static_cast<double>(i) * 9);
    // Cycles 59, 58, 60, so the text differs from the previous frame's every time.
    fps->setText("fps:" + std::to_string(60 - frame % 3));
    host.frame();
    benchmark::DoNotOptimize(host.framebuffer().pixels);
  }
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
