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

// Translations split into whole pixels and a fraction up to this far.
constexpr double kMaxShift = double(1 << 28);
// Shapes up to this many pixels have their coverage summed over all of
// them, wherever the target lies, so a whole-pixel move changes nothing
// but where it lands; larger ones over the part in the target only.
constexpr double kMaxWholeArea = double(1 << 21);

// A matrix's translation split into whole pixels and the rest.
struct Placement {
  Matrix local;
  int dx = 0, dy = 0;
  bool shifted = false;
};

Placement placementOf(const Matrix& m) {
  Placement p{m};
  if (std::abs(m.tx) < kMaxShift && std::abs(m.ty) < kMaxShift) {
    double fx = std::floor(m.tx), fy = std::floor(m.ty);
    p.dx = int(fx), p.dy = int(fy);
    p.local.tx = m.tx - fx;
    p.local.ty = m.ty - fy;
    p.shifted = true;
  }
  return p;
}

// The pixels (before the shift) whose coverage is summed for a set of
// polygons; whole says it is all of the shape, not only its part in the
// target. The clip plays no part: coverage is summed in the same cells
// whatever is redrawn, so a clipped redraw gives exactly the pixels of a
// full one.
PixelRect regionFor(const std::vector<std::vector<Point>>& polygons, const PixelBuffer& target,
                    const Placement& at, bool& whole) {
  whole = false;
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (const auto& poly : polygons)
    for (const Point& p : poly) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    }
  if (!(l <= r && t <= b)) return {};
  PixelRect area = target.bounds();
  if (area.isEmpty()) return {};
  area.x -= at.dx, area.y -= at.dy;
  double fl = std::floor(l), ft = std::floor(t), w = std::ceil(r) - fl, h = std::ceil(b) - ft;
  if (at.shifted && w * h <= kMaxWholeArea && std::abs(fl) + w < kMaxShift && std::abs(ft) + h < kMaxShift) {
    PixelRect all{int(fl), int(ft), int(w), int(h)};
    whole = !all.intersection(area).isEmpty();
    return whole ? all : PixelRect{};
  }
  // Clamp before converting so far-off shapes cannot overflow.
  auto lo = [](double v, int min, int max) { return int(std::clamp(std::floor(v), double(min), double(max))); };
  auto hi = [](double v, int min, int max) { return int(std::clamp(std::ceil(v), double(min), double(max))); };
  int x0 = lo(l, area.x, area.right()), x1 = hi(r, area.x, area.right());
  int y0 = lo(t, area.y, area.bottom()), y1 = hi(b, area.y, area.bottom());
  // A shape reaching left of the area starts the region at the area's left
  // border, where its edges fold (see CoverageAccumulator::addEdge).
  return PixelRect{x0, y0, x1 - x0, y1 - y0}.intersection(area);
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

// Blends spans of coverage (in target pixels) in one paint.
class SpanPainter {
 public:
  SpanPainter(PixelBuffer& target, const Paint& paint, const RasterParams& params)
      : target_(target),
        clip_(params.clip ? target.bounds().intersection(PixelRect::coveringCentres(*params.clip))
                          : target.bounds()) {
    if (const auto* solid = std::get_if<SolidPaint>(&paint)) {
      color_ = solidColor(*solid, params.colorTransform);
      return;
    }
    const auto& bmp = std::get<BitmapPaint>(paint);
    if (!bmp.bitmap || bmp.bitmap->isDisposed()) return;
    Matrix toSource = bmp.matrix.concatenated(params.matrix);
    if (!toSource.invert()) return;
    sampler_.emplace(*bmp.bitmap, toSource, bmp.repeat ? detail::EdgeMode::Repeat : detail::EdgeMode::Clamp,
                     bmp.smooth, params.colorTransform);
  }

  // The target pixels this painter may change.
  const PixelRect& clip() const { return clip_; }

  void operator()(int y, int x0, int x1, const uint8_t* cov) {
    // Spans keep their own start, so samplers walk from where a full redraw does.
    if (y < clip_.y || y >= clip_.bottom()) return;
    int from = std::max(x0, clip_.x), to = std::min(x1, clip_.right());
    if (from >= to) return;
    uint32_t* out = target_.row(y);
    if (!sampler_) {
      if (color_ == 0) return;
      const bool opaque = (color_ >> 24) == 255;
      // Coverage comes in runs, so the scaled colour is reused.
      uint32_t lastCov = 255, scaled = color_;
      for (int x = from; x < to; ++x) {
        uint32_t c = cov[x - x0];
        if (c == 255 && opaque) {
          out[x] = color_;
          continue;
        }
        if (c != lastCov) lastCov = c, scaled = px::scale255Wide(color_, c);
        out[x] = px::overVec(scaled, out[x]);
      }
      return;
    }
    int n = to - from;
    if (line_.size() < size_t(n)) line_.resize(size_t(n));
    sampler_->sample(y, x0, from, to, line_.data());
    for (int x = from; x < to; ++x) {
      uint32_t c = cov[x - x0];
      uint32_t s = c == 255 ? line_[size_t(x - from)] : px::scaleVec(line_[size_t(x - from)], c);
      out[x] = px::overVec(s, out[x]);
    }
  }

 private:
  PixelBuffer& target_;
  PixelRect clip_;
  uint32_t color_ = 0;
  std::optional<detail::SpanSampler> sampler_;
  std::vector<uint32_t> line_;
};

// polygons are in the placement's local pixels.
void fillPolygons(PixelBuffer& target, const std::vector<std::vector<Point>>& polygons, FillRule rule,
                  const Paint& paint, const RasterParams& params, const Placement& at, Coverage* keep) {
  if (keep) *keep = {};
  bool whole = false;
  PixelRect region = regionFor(polygons, target, at, whole);
  if (region.isEmpty()) return;
  detail::CoverageAccumulator acc(region);
  for (const auto& poly : polygons) acc.addPolygon(poly);
  SpanPainter paintSpan(target, paint, params);
  if (!whole) keep = nullptr;
  if (keep) keep->kept = true;
  const auto emit = [&](int y, int x0, int x1, const uint8_t* cov) {
    if (keep) {
      keep->spans.insert(keep->spans.end(), {y, x0, x1});
      keep->values.insert(keep->values.end(), cov, cov + (x1 - x0));
    }
    paintSpan(y + at.dy, x0 + at.dx, x1 + at.dx, cov);
  };
  if (keep) {
    acc.sweep(rule, emit);
  } else {
    // Nothing kept for later: only the pixels the painter may touch.
    PixelRect painted = paintSpan.clip();
    painted.x -= at.dx, painted.y -= at.dy;
    acc.sweep(rule, emit, painted);
  }
}

}  // namespace

Matrix coverageFrame(const Matrix& m) { return placementOf(m).local; }

void fillPath(PixelBuffer& target, const Path& path, FillRule rule, const Paint& paint,
              const RasterParams& params, Coverage* keep) {
  if (keep) *keep = {};
  if (target.isDisposed() || path.isEmpty()) return;
  Placement at = placementOf(params.matrix);
  std::vector<std::vector<Point>> polygons;
  for (auto& line : path.flatten(at.local, kTolerance))
    if (line.points.size() >= 3) polygons.push_back(std::move(line.points));
  fillPolygons(target, polygons, rule, paint, params, at, keep);
}

void strokePath(PixelBuffer& target, const Path& path, const StrokeStyle& style, const Paint& paint,
                const RasterParams& params, Coverage* keep) {
  if (keep) *keep = {};
  if (target.isDisposed() || path.isEmpty()) return;
  Placement at = placementOf(params.matrix);
  const Matrix& m = at.local;
  double thickness = std::isfinite(style.thickness) && style.thickness > 0 ? style.thickness : 0;
  if (thickness == 0) {
    // A hairline: one pixel wide whatever the matrix, built in pixels.
    StrokeStyle hair = style;
    hair.thickness = 1;
    auto polys = detail::strokePolygons(path.flatten(m, kTolerance), hair, kTolerance);
    fillPolygons(target, polys, FillRule::NonZero, paint, params, at, keep);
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
  fillPolygons(target, polys, FillRule::NonZero, paint, params, at, keep);
}

void paintCoverage(PixelBuffer& target, const Coverage& coverage, const Paint& paint, const RasterParams& params) {
  if (target.isDisposed() || !coverage.kept) return;
  Placement at = placementOf(params.matrix);
  SpanPainter paintSpan(target, paint, params);
  const uint8_t* cov = coverage.values.data();
  for (size_t i = 0; i + 2 < coverage.spans.size(); i += 3) {
    int y = coverage.spans[i], x0 = coverage.spans[i + 1], x1 = coverage.spans[i + 2];
    paintSpan(y + at.dy, x0 + at.dx, x1 + at.dx, cov);
    cov += x1 - x0;
  }
}

}  // namespace rt
