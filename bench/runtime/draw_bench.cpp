// Drawing costs that bound the frame time: placing many rotated bitmaps,
// a large bitmap-filled polygon, a blur.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "runtime/filters.h"
#include "runtime/pixel_buffer.h"
#include "runtime/raster.h"

namespace {

// The texture is an 8-pixel checkerboard in the blue channel, over red and green that grow with x
// and y.
std::shared_ptr<rt::PixelBuffer> sprite(int size) {
  // A soft-edged disc with some texture: partly transparent, like game art.
  auto b = rt::PixelBuffer::create(size, size, true, 0);
  double c = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Measured from the pixel's centre, hence the 0.5, which keeps the disc symmetrical in the
      // buffer.
      double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      // Alpha falls from 1 to 0 over the last pixel of the radius. For size 128, c is 64: a pixel
      // at distance 63.25 gets 0.75, stored as 191, and one beyond 64 gets 0.
      double a = std::clamp(c - d, 0.0, 1.0);
      uint32_t r = uint32_t(x * 2), g = uint32_t(y * 2), bl = ((x / 8 + y / 8) % 2) * 200;
      b->setPixel(x, y, (uint32_t(a * 255) << 24) | (r << 16) | (g << 8) | bl);
    }
  return b;
}

// A concave polygon of 200 vertices: spikes all round a 512 x 512 area.
rt::Path spikyPolygon() {
  rt::Path p;
  for (int i = 0; i < 200; ++i) {
    double a = i * 2 * std::numbers::pi / 200;
    // Odd vertices lie at 250 and even ones at 170 from the centre (256, 256), so the outline
    // stays within 6 to 506 and fits the 512 x 512 targets.
    double r = i % 2 ? 250 : 170;
    double x = 256 + r * std::cos(a), y = 256 + r * std::sin(a);
    if (i == 0)
      p.moveTo(x, y);
    else
      p.lineTo(x, y);
  }
  p.close();
  return p;
}

// 30 rotated, smoothed 128 x 128 pictures into a 1334 x 750 frame.
void BM_Frame30RotatedBitmaps(benchmark::State& state) {
  rt::PixelBuffer frame(1334, 750, false, 0xFF336699u);
  auto pic = sprite(128);
  std::vector<rt::Matrix> placements;
  for (int i = 0; i < 30; ++i) {
    double angle = 0.37 + i * 0.71;
    // The order matters: the picture's middle is moved to the origin, turned there, then carried
    // to its cell in a grid of 6 columns and 5 rows. Turning first would swing it round its
    // corner.
    placements.push_back(rt::Matrix::translation(-64, -64)
                             .rotate(angle)
                             .translate(80 + (i % 6) * 230, 90 + (i / 6) * 145));
  }
  for (auto _ : state) {
    // The frame is not cleared between iterations; each pass blends over the last one's result.
    for (const rt::Matrix& m : placements) frame.draw(*pic, m, {}, std::nullopt, true);
    benchmark::DoNotOptimize(frame.pixels());
  }
}
BENCHMARK(BM_Frame30RotatedBitmaps)->Unit(benchmark::kMillisecond);

// A concave polygon of 200 vertices filled with a repeating smoothed bitmap.
void BM_BitmapFilledPolygon512(benchmark::State& state) {
  rt::PixelBuffer target(512, 512, true, 0);
  rt::Path p = spikyPolygon();
  rt::BitmapPaint paint{sprite(64), rt::Matrix::rotation(0.4).scale(1.3, 1.3), true, true};
  for (auto _ : state) {
    rt::fillPath(target, p, rt::FillRule::EvenOdd, paint);
    benchmark::DoNotOptimize(target.pixels());
  }
}
BENCHMARK(BM_BitmapFilledPolygon512)->Unit(benchmark::kMillisecond);

void BM_SolidPolygon512(benchmark::State& state) {
  rt::PixelBuffer target(512, 512, true, 0);
  rt::Path p = spikyPolygon();
  for (auto _ : state) {
    // The outline never crosses itself, so NonZero covers the same area here as EvenOdd does in
    // the bitmap benchmark; the paint is the main difference.
    rt::fillPath(target, p, rt::FillRule::NonZero, rt::SolidPaint{0x336699, 0.8});
    benchmark::DoNotOptimize(target.pixels());
  }
}
BENCHMARK(BM_SolidPolygon512)->Unit(benchmark::kMillisecond);

void BM_Blur256Quality3(benchmark::State& state) {
  auto pic = sprite(256);
  rt::BlurFilter blur{8, 8, 3};
  for (auto _ : state) {
    // Filters in place, so each iteration blurs the previous one's output.
    rt::applyFilter(blur, *pic);
    benchmark::DoNotOptimize(pic->pixels());
  }
}
BENCHMARK(BM_Blur256Quality3)->Unit(benchmark::kMillisecond);

void BM_Glow256Quality3(benchmark::State& state) {
  auto pic = sprite(256);
  rt::GlowFilter glow{0xFFEED9, 1, 8, 8, 2, 3, false, false};
  for (auto _ : state) {
    // A fresh copy keeps glows from piling up; its cost is part of the measured time.
    auto copy = pic->clone();
    rt::applyFilter(glow, *copy);
    benchmark::DoNotOptimize(copy->pixels());
  }
}
BENCHMARK(BM_Glow256Quality3)->Unit(benchmark::kMillisecond);

}  // namespace
