#include "runtime/numbers.h"
#include "runtime/stroker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt::detail {

namespace {

using Polygon = std::vector<Point>;

double cross(const Point& a, const Point& b) { return a.x * b.y - a.y * b.x; }
double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }
Point perp(const Point& d) { return {-d.y, d.x}; }
Point unit(const Point& d) {
  double l = d.length();
  return l > 0 ? Point(d.x / l, d.y / l) : Point(1, 0);
}

double signedArea(const Polygon& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
  return a / 2;
}

class Builder {
 public:
  Builder(const StrokeStyle& style, double tolerance) : style_(style) {
    half_ = style.thickness / 2;
    // Angle step that keeps an arc's chords within tolerance.
    double c = 1 - std::min(tolerance, half_) / half_;
    step_ = c > -1 && c < 1 ? 2 * std::acos(c) : std::numbers::pi / 2;
    step_ = std::clamp(step_, 0.01, std::numbers::pi / 2);
  }

  std::vector<Polygon> take() { return std::move(out_); }

  void line(const Path::Polyline& line) {
    const auto& p = line.points;
    size_t n = p.size();
    if (n == 0) return;
    if (n == 1) {
      lonePoint(p[0]);
      return;
    }
    size_t segs = line.closed ? n : n - 1;
    std::vector<Point> dirs(segs);
    for (size_t i = 0; i < segs; ++i) dirs[i] = unit(p[(i + 1) % n] - p[i]);
    for (size_t i = 0; i < segs; ++i) segment(p[i], p[(i + 1) % n], dirs[i]);
    if (line.closed) {
      for (size_t i = 0; i < segs; ++i) joint(p[(i + 1) % n], dirs[i], dirs[(i + 1) % segs]);
    } else {
      for (size_t i = 1; i < segs; ++i) joint(p[i], dirs[i - 1], dirs[i]);
      cap(p[0], Point(-dirs[0].x, -dirs[0].y));
      cap(p[n - 1], dirs[segs - 1]);
    }
  }

 private:
  void emit(Polygon poly) {
    if (poly.size() < 3) return;
    if (signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
    out_.push_back(std::move(poly));
  }

  // Points on the circle around c from angle a0 sweeping by sweep, ends included.
  void arc(Polygon& poly, const Point& c, double a0, double sweep) {
    int n = ceilToInt(std::fabs(sweep) / step_, 1, 4096);
    for (int i = 0; i <= n; ++i) {
      double a = a0 + sweep * i / n;
      poly.push_back({c.x + half_ * std::cos(a), c.y + half_ * std::sin(a)});
    }
  }

  void segment(const Point& a, const Point& b, const Point& d) {
    Point o = perp(d) * half_;
    emit({a + o, b + o, b - o, a - o});
  }

  // A lone point: a dot for round caps, a square for square ones.
  void lonePoint(const Point& c) {
    if (style_.cap == LineCap::Round) {
      Polygon poly;
      arc(poly, c, 0, 2 * std::numbers::pi);
      poly.pop_back();
      emit(std::move(poly));
    } else if (style_.cap == LineCap::Square) {
      double h = half_;
      emit({{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}});
    }
  }

  // The end of a line at p, heading out along d.
  void cap(const Point& p, const Point& d) {
    Point o = perp(d) * half_;
    if (style_.cap == LineCap::Square) {
      Point e = d * half_;
      emit({p + o, p + o + e, p - o + e, p - o});
    } else if (style_.cap == LineCap::Round) {
      Polygon poly;
      double a0 = std::atan2(o.y, o.x);
      // From +o through d to -o: d lies a quarter turn from o, in the
      // direction perp(d) x d decides.
      double sweep = cross(o, d) > 0 ? std::numbers::pi : -std::numbers::pi;
      arc(poly, p, a0, sweep);
      emit(std::move(poly));
    }
  }

  // The outer wedge where a line turns from d0 to d1 at v.
  void joint(const Point& v, const Point& d0, const Point& d1) {
    double c = cross(d0, d1), dt = dot(d0, d1);
    if (std::fabs(c) < 1e-12 && dt > 0) return;  // straight on
    // Turning towards perp(d0) puts the outside on the other side.
    double side = c > 0 ? -1 : 1;
    Point o0 = perp(d0) * (half_ * side), o1 = perp(d1) * (half_ * side);
    switch (style_.join) {
      case LineJoin::Bevel:
        emit({v, v + o0, v + o1});
        return;
      case LineJoin::Round: {
        Polygon poly{v};
        double a0 = std::atan2(o0.y, o0.x);
        double sweep = std::atan2(cross(o0, o1), dot(o0, o1));
        if (std::fabs(c) < 1e-12) sweep = std::numbers::pi * (cross(o0, d0) > 0 ? 1 : -1);
        arc(poly, v, a0, sweep);
        emit(std::move(poly));
        return;
      }
      case LineJoin::Miter: {
        if (std::fabs(c) < 1e-12) return;  // a full turn back has no miter
        Point bis = unit(o0 + o1);
        double cosHalf = dot(unit(o0), bis);  // cos of half the angle between o0 and o1
        if (!(cosHalf > 1e-9)) {
          emit({v, v + o0, v + o1});
          return;
        }
        double tipDist = half_ / cosHalf;
        double limit = std::isfinite(style_.miterLimit) ? std::clamp(style_.miterLimit, 1.0, 255.0) : 1.0;
        // The limit counts in thicknesses from the joint's point.
        double cutAt = limit * 2 * half_;
        Point tip = v + bis * tipDist;
        if (tipDist <= cutAt) {
          emit({v, v + o0, tip, v + o1});
          return;
        }
        // Cut the miter square across its axis at the limit.
        double base = half_ * cosHalf;
        if (cutAt <= base) {
          emit({v, v + o0, v + o1});
          return;
        }
        double t = (cutAt - base) / (tipDist - base);
        Point a = v + o0 + (tip - (v + o0)) * t;
        Point b = v + o1 + (tip - (v + o1)) * t;
        emit({v, v + o0, a, b, v + o1});
        return;
      }
    }
  }

  StrokeStyle style_;
  double half_ = 0;
  double step_ = 0.5;
  std::vector<Polygon> out_;
};

}  // namespace

std::vector<std::vector<Point>> strokePolygons(const std::vector<Path::Polyline>& lines,
                                               const StrokeStyle& style, double tolerance) {
  if (!(style.thickness > 0) || !std::isfinite(style.thickness)) return {};
  if (!(tolerance > 0)) tolerance = 0.2;
  Builder b(style, tolerance);
  for (const auto& l : lines) b.line(l);
  return b.take();
}

}  // namespace rt::detail
