#include "canvas.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stb/stb_easy_font.h>

namespace preview {

using levelkit::Polygon;
using levelkit::Vec2;

Canvas::Canvas(int width, int height, Colour bg) : w_(width), h_(height), rgba_(size_t(width) * height * 4) {
  for (size_t i = 0; i < rgba_.size(); i += 4) {
    rgba_[i] = bg.r;
    rgba_[i + 1] = bg.g;
    rgba_[i + 2] = bg.b;
    rgba_[i + 3] = bg.a;
  }
}

void Canvas::fill(const std::vector<Polygon>& outlines, Colour c) {
  // Coverage from 4 sub-rows per pixel and exact horizontal spans per sub-row.
  constexpr int kSub = 4;
  double y0 = 1e300, y1 = -1e300, x0 = 1e300, x1 = -1e300;
  for (const auto& p : outlines)
    for (Vec2 v : p) y0 = std::min(y0, v.y), y1 = std::max(y1, v.y), x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
  if (y0 > y1) return;
  const int py0 = std::max(0, int(std::floor(y0))), py1 = std::min(h_ - 1, int(std::ceil(y1)));
  const int px0 = std::max(0, int(std::floor(x0))), px1 = std::min(w_ - 1, int(std::ceil(x1)));
  if (px0 > px1) return;
  std::vector<float> cover(size_t(px1 - px0 + 2));
  struct Cross {
    double x;
    int dir;
  };
  std::vector<Cross> xs;
  for (int py = py0; py <= py1; ++py) {
    std::fill(cover.begin(), cover.end(), 0.f);
    for (int s = 0; s < kSub; ++s) {
      const double y = py + (s + 0.5) / kSub;
      xs.clear();
      for (const auto& p : outlines)
        for (size_t i = 0, n = p.size(), j = n - 1; i < n; j = i++) {
          const Vec2 a = p[j], b = p[i];
          if ((a.y <= y) != (b.y <= y)) xs.push_back({a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
        }
      std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
      int wind = 0;
      for (size_t k = 0; k + 1 < xs.size(); ++k) {
        wind += xs[k].dir;
        if (wind == 0) continue;
        const double l = std::clamp(xs[k].x, double(px0), double(px1 + 1));
        const double r = std::clamp(xs[k + 1].x, double(px0), double(px1 + 1));
        for (int px = int(std::floor(l)); px < r && px <= px1; ++px) {
          const double span = std::min(r, px + 1.0) - std::max(l, double(px));
          if (span > 0) cover[size_t(px - px0)] += float(span / kSub);
        }
      }
    }
    for (int px = px0; px <= px1; ++px) {
      const float a = std::min(1.f, cover[size_t(px - px0)]) * (c.a / 255.f);
      if (a <= 0) continue;
      uint8_t* d = &rgba_[(size_t(py) * w_ + px) * 4];
      d[0] = uint8_t(std::lround(d[0] + (c.r - d[0]) * a));
      d[1] = uint8_t(std::lround(d[1] + (c.g - d[1]) * a));
      d[2] = uint8_t(std::lround(d[2] + (c.b - d[2]) * a));
    }
  }
}

void Canvas::stroke(const Polygon& p, double width, Colour c, bool closed) {
  std::vector<Polygon> quads;
  const size_t n = p.size();
  for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n];
    const Vec2 d = b - a;
    const double l = levelkit::length(d);
    if (l == 0) continue;
    const Vec2 nrm = Vec2{-d.y / l, d.x / l} * (width / 2);
    const Vec2 e = d * (width / 2 / l);
    Polygon q{a - e + nrm, b + e + nrm, b + e - nrm, a - e - nrm};
    if (levelkit::signedArea(q) < 0) std::reverse(q.begin(), q.end());
    quads.push_back(q);
  }
  fill(quads, c);  // non-zero: joints do not darken twice
}

void Canvas::text(double x, double y, const std::string& s, double scale, Colour c) {
  static char buffer[60000];
  const int quads = stb_easy_font_print(0, 0, const_cast<char*>(s.c_str()), nullptr, buffer, sizeof buffer);
  std::vector<Polygon> ps;
  const float* v = reinterpret_cast<const float*>(buffer);
  for (int q = 0; q < quads; ++q) {
    Polygon p;
    for (int k = 0; k < 4; ++k) p.push_back({x + v[(q * 4 + k) * 4] * scale, y + v[(q * 4 + k) * 4 + 1] * scale});
    if (levelkit::signedArea(p) < 0) std::reverse(p.begin(), p.end());
    ps.push_back(p);
  }
  fill(ps, c);
}

bool Canvas::writePng(const std::string& path) const {
  return stbi_write_png(path.c_str(), w_, h_, 4, rgba_.data(), w_ * 4) != 0;
}

}  // namespace preview
