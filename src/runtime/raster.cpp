#include "runtime/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/bitmap_sampler.h"
#include "runtime/coverage.h"
#include "runtime/pixel_ops.h"
#include "runtime/stroker.h"

namespace rt {

namespace {

// Chord error allowed when curves and arcs become straight pieces, in pixels.
constexpr double kTolerance = 0.2;

// The target pixels a set of device-space polygons can touch. The clip
// plays no part: coverage is summed in the same cells whatever is redrawn,
// so a clipped redraw gives exactly the pixels of a full one.
PixelRect regionFor(const std::vector<std::vector<Point>>& polygons, const PixelBuffer& target) {
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (const auto& poly : polygons)
    for (const Point& p : poly) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    }
  if (!(l <= r && t <= b)) return {};
  PixelRect area = target.bounds();
  if (area.isEmpty()) return {};
  // Clamp before converting so far-off shapes cannot overflow.
  auto lo = [](double v, int min, int max) { return int(std::clamp(std::floor(v), double(min), double(max))); };
  auto hi = [](double v, int min, int max) { return int(std::clamp(std::ceil(v), double(min), double(max))); };
  int x0 = lo(l, area.x, area.right()), x1 = hi(r, area.x, area.right());
  int y0 = lo(t, area.y, area.bottom()), y1 = hi(b, area.y, area.bottom());
  // A shape reaching left of the area starts the region at the area's left
  // border, where its edges fold (see CoverageAccumulator::addEdge).
  return PixelRect{x0, y0, x1 - x0, y1 - y0}.intersection(area);
}

// The part of a span of coverage that lies in the clip; false when none.
// Spans keep their own start, so samplers walk from where a full redraw does.
bool clipSpan(const PixelRect& clip, int y, int x0, int& from, int& to) {
  if (y < clip.y || y >= clip.bottom()) return false;
  from = std::max(x0, clip.x);
  to = std::min(to, clip.right());
  return from < to;
}

uint32_t solidColor(const SolidPaint& paint, const ColorTransform& ct) {
  double a = paint.alpha;
  if (!(a > 0)) a = 0;
  if (a > 1) a = 1;
  uint32_t a8 = uint32_t(a * 255 + 0.5);
  uint32_t argb = (a8 << 24) | (paint.color & 0xFFFFFFu);
  if (!ct.isIdentity()) argb = ct.apply(argb);
  return premultiply(argb);
}

void paintCoverage(PixelBuffer& target, detail::CoverageAccumulator& acc, FillRule rule,
                   const Paint& paint, const RasterParams& params, const Matrix& pathToDevice) {
  const PixelRect clip = params.clip ? target.bounds().intersection(PixelRect::coveringCentres(*params.clip))
                                     : target.bounds();
  if (const auto* solid = std::get_if<SolidPaint>(&paint)) {
    uint32_t color = solidColor(*solid, params.colorTransform);
    if (color == 0) {
      acc.sweep(rule, [](int, int, int, const uint8_t*) {});
      return;
    }
    const bool opaque = (color >> 24) == 255;
    acc.sweep(rule, [&](int y, int x0, int x1, const uint8_t* cov) {
      int from = x0, to = x1;
      if (!clipSpan(clip, y, x0, from, to)) return;
      uint32_t* out = target.row(y);
      // Coverage comes in runs, so the scaled colour is reused.
      uint32_t lastCov = 255, scaled = color;
      for (int x = from; x < to; ++x) {
        uint32_t c = cov[x - x0];
        if (c == 255 && opaque) {
          out[x] = color;
          continue;
        }
        if (c != lastCov) lastCov = c, scaled = px::scale255Wide(color, c);
        out[x] = px::overVec(scaled, out[x]);
      }
    });
    return;
  }
  const auto& bmp = std::get<BitmapPaint>(paint);
  if (!bmp.bitmap || bmp.bitmap->isDisposed()) {
    acc.sweep(rule, [](int, int, int, const uint8_t*) {});
    return;
  }
  Matrix toSource = bmp.matrix.concatenated(pathToDevice);
  if (!toSource.invert()) {
    acc.sweep(rule, [](int, int, int, const uint8_t*) {});
    return;
  }
  detail::SpanSampler sampler(*bmp.bitmap, toSource,
                              bmp.repeat ? detail::EdgeMode::Repeat : detail::EdgeMode::Clamp,
                              bmp.smooth, params.colorTransform);
  std::vector<uint32_t> line;
  acc.sweep(rule, [&](int y, int x0, int x1, const uint8_t* cov) {
    int from = x0, to = x1;
    if (!clipSpan(clip, y, x0, from, to)) return;
    int n = to - x0;
    if (line.size() < size_t(n)) line.resize(size_t(n));
    sampler.sample(y, x0, to, line.data());
    uint32_t* out = target.row(y);
    for (int x = from; x < to; ++x) {
      uint32_t c = cov[x - x0];
      uint32_t s = c == 255 ? line[size_t(x - x0)] : px::scaleVec(line[size_t(x - x0)], c);
      out[x] = px::overVec(s, out[x]);
    }
  });
}

void fillPolygons(PixelBuffer& target, const std::vector<std::vector<Point>>& polygons, FillRule rule,
                  const Paint& paint, const RasterParams& params, const Matrix& pathToDevice) {
  PixelRect region = regionFor(polygons, target);
  if (region.isEmpty()) return;
  detail::CoverageAccumulator acc(region);
  for (const auto& poly : polygons) acc.addPolygon(poly);
  paintCoverage(target, acc, rule, paint, params, pathToDevice);
}

}  // namespace

void fillPath(PixelBuffer& target, const Path& path, FillRule rule, const Paint& paint,
              const RasterParams& params) {
  if (target.isDisposed() || path.isEmpty()) return;
  std::vector<std::vector<Point>> polygons;
  for (auto& line : path.flatten(params.matrix, kTolerance))
    if (line.points.size() >= 3) polygons.push_back(std::move(line.points));
  fillPolygons(target, polygons, rule, paint, params, params.matrix);
}

void strokePath(PixelBuffer& target, const Path& path, const StrokeStyle& style, const Paint& paint,
                const RasterParams& params) {
  if (target.isDisposed() || path.isEmpty()) return;
  const Matrix& m = params.matrix;
  double thickness = std::isfinite(style.thickness) && style.thickness > 0 ? style.thickness : 0;
  if (thickness == 0) {
    // A hairline: one pixel wide whatever the matrix, built in pixels.
    StrokeStyle hair = style;
    hair.thickness = 1;
    auto polys = detail::strokePolygons(path.flatten(m, kTolerance), hair, kTolerance);
    fillPolygons(target, polys, FillRule::NonZero, paint, params, m);
    return;
  }
  // Built in the path's own space and then transformed, so a non-uniform
  // matrix shapes the line as it shapes the path.
  double scale = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  if (!(scale > 0) || !std::isfinite(scale)) return;
  double tol = kTolerance / scale;
  auto polys = detail::strokePolygons(path.flatten(Matrix(), tol), style, tol);
  for (auto& poly : polys)
    for (Point& p : poly) p = m.transformPoint(p);
  fillPolygons(target, polys, FillRule::NonZero, paint, params, m);
}

}  // namespace rt
