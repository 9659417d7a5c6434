// Shapes and pictures the drawing tests share.
#pragma once

#include <cmath>
#include <numbers>

#include "runtime/path.h"
#include "runtime/pixel_buffer.h"

namespace drawtest {

inline rt::Path rectPath(double x, double y, double w, double h) {
  rt::Path p;
  p.moveTo(x, y);
  p.lineTo(x + w, y);
  p.lineTo(x + w, y + h);
  p.lineTo(x, y + h);
  p.close();
  return p;
}

// A five-pointed star drawn as one self-crossing line ({5/2}): its middle
// winds twice, so the even-odd rule leaves it empty.
inline rt::Path starPath(double cx, double cy, double r) {
  rt::Path p;
  for (int i = 0; i < 5; ++i) {
    double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i == 0)
      p.moveTo(x, y);
    else
      p.lineTo(x, y);
  }
  p.close();
  return p;
}

// A circle from eight quadratic arcs.
inline rt::Path circlePath(double cx, double cy, double r) {
  rt::Path p;
  const int n = 8;
  double half = std::numbers::pi / n;
  double k = r / std::cos(half);
  p.moveTo(cx + r, cy);
  for (int i = 0; i < n; ++i) {
    double a = 2 * half * i;
    p.curveTo(cx + k * std::cos(a + half), cy + k * std::sin(a + half), cx + r * std::cos(a + 2 * half),
              cy + r * std::sin(a + 2 * half));
  }
  p.close();
  return p;
}

// A small opaque picture with a hard checker in two colours and a soft
// gradient, so sampling errors show.
inline std::shared_ptr<rt::PixelBuffer> testPattern(int size = 16) {
  auto b = rt::PixelBuffer::create(size, size, true, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool dark = ((x / (size / 4)) + (y / (size / 4))) % 2 == 0;
      uint32_t r = uint32_t(x * 255 / (size - 1)), g = uint32_t(y * 255 / (size - 1));
      uint32_t c = dark ? (0xFF000000u | (r << 16) | 0x30) : (0xFF0000FFu | (g << 8));
      b->setPixel(x, y, c);
    }
  return b;
}

}  // namespace drawtest
