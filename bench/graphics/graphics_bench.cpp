// The per-frame work of the graphics library: every textured body clips and
// redraws its polygon each frame, and every graphic steps and places its
// player. Both must stay far below a frame's budget for a full level.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "graphics/BitmapDataTexture.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"

namespace {

std::shared_ptr<std::vector<rt::Point>> ring(int n, double cx, double cy, double r) {
  auto points = std::make_shared<std::vector<rt::Point>>();
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    points->push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return points;
}

// A 24-point bordered body centred at (cx, 240) on a 640 x 480 stage.
void renderTexture(benchmark::State& state, double cx) {
  auto stage = rt::Stage::create(640, 480);
  auto container = rt::Sprite::create();
  stage->addChild(container);
  BitmapDataTexture texture(container, 640, 480, rt::PixelBuffer::create(64, 64, true, 0xFF886644));
  texture.setPointList(ring(24, cx, 240, 120));
  texture.setBorderLine(0, 0, 2, 0);
  for (auto _ : state) texture.render(0, 0, 640, 480);
}

// Half across the stage's right edge: clipped pieces every frame.
void BM_TextureRenderClipped(benchmark::State& state) { renderTexture(state, 640); }
BENCHMARK(BM_TextureRenderClipped);

// Off the screen: rejected by its bounding box.
void BM_TextureRenderOffScreen(benchmark::State& state) { renderTexture(state, 2000); }
BENCHMARK(BM_TextureRenderOffScreen);

// 200 looping players, each turned and moving: one game frame of graphics.
void BM_PlayersUpdate(benchmark::State& state) {
  auto clip = rt::MovieClip::create();
  for (int f = 1; f <= 8; ++f) {
    auto s = rt::Shape::create();
    s->graphics().beginFill(0x336699);
    s->graphics().drawRect(-10, -10, 20 + f, 20);
    s->graphics().endFill();
    clip->placeOnFrame(s, f);
  }
  BitmapAnimationAsset asset;
  asset.createFromReel(clip);
  auto container = rt::Sprite::create();
  std::vector<BitmapAnimation> players(200);
  for (auto& p : players) {
    p.assignStorage(asset.getBitmapAnimationStorage());
    p.createBitmap(container);
    p.playRange();
  }
  double t = 0;
  for (auto _ : state) {
    t += 0.37;
    for (auto& p : players) {
      p.setPositionX(100 + t);
      p.setRotation(t);
      p.update();
    }
  }
}
BENCHMARK(BM_PlayersUpdate);

}  // namespace
