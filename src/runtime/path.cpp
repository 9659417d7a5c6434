/*
 * Records drawing commands and answers questions about their shape. The drawing calls append to
 * one command list while keeping the current point, the sub-path's start and whether a sub-path is
 * open. Bounds are worked out from the commands directly, curves included, while hit testing first
 * flattens the path into polylines and then tests straight edges.
 */
#include "runtime/path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

namespace {

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Segments a quadratic needs so that no chord strays more than tolerance.
int curveSteps(const Point& p0, const Point& c, const Point& p1, double tolerance) {
  // The second difference measures the bend: a single chord strays at most dd / 4 from the curve,
  // and n equal steps divide that by n squared. From (0,0) by (50,100) to (100,0), dd is 200; at
  // tolerance 0.2 that gives sqrt(250), about 15.8, so 16 steps.
  double ddx = p0.x - 2 * c.x + p1.x, ddy = p0.y - 2 * c.y + p1.y;
  double dd = std::hypot(ddx, ddy);
  double n = std::ceil(std::sqrt(dd / (4 * tolerance)));
  // Written as a negation so that NaN also ends up as one step. The cap below bounds the work and
  // keeps an infinite n away from the int conversion.
  if (!(n >= 1)) return 1;
  return n > 1000 ? 1000 : int(n);
}

Point quadAt(const Point& p0, const Point& c, const Point& p1, double t) {
  double s = 1 - t;
  return {s * s * p0.x + 2 * s * t * c.x + t * t * p1.x, s * s * p0.y + 2 * s * t * c.y + t * t * p1.y};
}

struct BoundsAccumulator {
  // The edges start inside out, so rect() stays empty until a finite point is added.
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  void add(const Point& p) {
    if (!finite(p)) return;
    l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
  }
  Rect rect() const { return l <= r && t <= b ? Rect::fromEdges(l, t, r, b) : Rect(); }
  bool any() const { return l <= r; }
};

// Adds the curve's end points and its extremes along each axis.
void addCurve(BoundsAccumulator& acc, const Point& p0, const Point& c, const Point& p1) {
  acc.add(p0);
  acc.add(p1);
  // Finds t where the curve's derivative along one axis is zero. For 0, 100, 0 it is -100 / -200 =
  // 0.5. A zero denominator means no single turning point; -1 then fails the range test below.
  auto extreme = [&](double a, double b, double e) -> double {
    double den = a - 2 * b + e;
    return den == 0 ? -1 : (a - b) / den;
  };
  double tx = extreme(p0.x, c.x, p1.x), ty = extreme(p0.y, c.y, p1.y);
  if (tx > 0 && tx < 1) acc.add(quadAt(p0, c, p1, tx));
  if (ty > 0 && ty < 1) acc.add(quadAt(p0, c, p1, ty));
}

double distanceToSegment(const Point& p, const Point& a, const Point& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  // A segment of no length keeps t at 0, so the result is the distance to a.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

// Makes sure a Line or Curve follows a Move in its sub-path. After close() this emits a new Move
// at the old start, which is where current_ was left.
void Path::ensureStarted() {
  if (open_) return;
  commands_.push_back({Verb::Move, current_, {}});
  start_ = current_;
  open_ = true;
}

void Path::moveTo(double x, double y) {
  Point p(x, y);
  if (!commands_.empty() && commands_.back().verb == Verb::Move)
    commands_.back().to = p;
  else
    commands_.push_back({Verb::Move, p, {}});
  current_ = start_ = p;
  open_ = true;
}

void Path::lineTo(double x, double y) {
  ensureStarted();
  commands_.push_back({Verb::Line, {x, y}, {}});
  current_ = {x, y};
}

void Path::curveTo(double controlX, double controlY, double x, double y) {
  ensureStarted();
  commands_.push_back({Verb::Curve, {x, y}, {controlX, controlY}});
  current_ = {x, y};
}

void Path::close() {
  // Closing twice, or closing a sub-path that holds just its Move, adds nothing.
  if (!open_ || commands_.empty() || commands_.back().verb == Verb::Move) return;
  commands_.push_back({Verb::Close, start_, {}});
  current_ = start_;
  open_ = false;
}

void Path::clear() {
  commands_.clear();
  current_ = start_ = {};
  open_ = false;
}

bool Path::isEmpty() const {
  for (const Command& c : commands_)
    if (c.verb == Verb::Line || c.verb == Verb::Curve) return false;
  return true;
}

Rect Path::bounds() const { return bounds(Matrix()); }

// Points are transformed before the extremes are sought, because a rotated curve turns at other
// places than the original. A Move only shifts the pen, which is added once a segment leaves it.
Rect Path::bounds(const Matrix& m) const {
  BoundsAccumulator acc;
  Point pen;
  for (const Command& c : commands_) {
    Point to = m.transformPoint(c.to);
    switch (c.verb) {
      case Verb::Move:
        break;
      case Verb::Line:
      case Verb::Close:
        acc.add(pen);
        acc.add(to);
        break;
      case Verb::Curve:
        addCurve(acc, pen, m.transformPoint(c.control), to);
        break;
    }
    pen = to;
  }
  return acc.rect();
}

Rect Path::strokeBounds(const StrokeStyle& style) const {
  Rect r = bounds();
  if (isEmpty()) return r;
  // A negative or non-finite thickness grows the bounds by nothing.
  double half = std::isfinite(style.thickness) && style.thickness > 0 ? style.thickness / 2 : 0;
  // A single point or straight axis line still has an extent once stroked.
  return Rect(r.x - half, r.y - half, r.width + 2 * half, r.height + 2 * half);
}

std::vector<Path::Polyline> Path::flatten(const Matrix& m, double tolerance) const {
  // The negated test also replaces a NaN tolerance.
  if (!(tolerance > 0)) tolerance = 0.2;
  std::vector<Polyline> out;
  Polyline cur;
  bool segments = false;  // the current polyline holds at least one segment
  // Emits the current polyline if it had a segment, then starts afresh. The repeated end point is
  // dropped: a square drawn from (0,0) and closed gathers five points, keeps four and is marked
  // closed. Lines that lead back to the start without close() are treated the same way.
  auto finish = [&](bool closed) {
    if (segments && !cur.points.empty()) {
      cur.closed = closed;
      if (cur.points.size() > 2 && cur.points.front() == cur.points.back()) {
        cur.points.pop_back();
        cur.closed = true;
      } else if (closed && cur.points.size() > 1 && cur.points.front() == cur.points.back()) {
        cur.points.pop_back();
      }
      out.push_back(std::move(cur));
    }
    cur = Polyline();
    segments = false;
  };
  auto addPoint = [&](const Point& p) {
    // Skips repeated points. The caller still sets segments, so a line of no length survives as a
    // one-point polyline, which strokeContains tests as a dot.
    if (cur.points.empty() || !(cur.points.back() == p)) cur.points.push_back(p);
  };
  Point pen;       // untransformed
  bool penValid = true;
  for (const Command& c : commands_) {
    Point to = m.transformPoint(c.to);
    bool valid = finite(to);
    switch (c.verb) {
      case Verb::Move:
        finish(false);
        if (valid) cur.points.push_back(to);
        break;
      case Verb::Line:
      case Verb::Close:
        // A bad end point breaks the polyline here. The next segment is lost too, as its start is
        // bad, and drawing resumes from the first finite point.
        if (!valid || !penValid) {
          finish(false);
          if (valid) cur.points.push_back(to);
          break;
        }
        if (cur.points.empty()) cur.points.push_back(pen);
        addPoint(to);
        segments = true;
        if (c.verb == Verb::Close) finish(true);
        break;
      case Verb::Curve: {
        Point ctl = m.transformPoint(c.control);
        if (!valid || !penValid || !finite(ctl)) {
          finish(false);
          if (valid) cur.points.push_back(to);
          break;
        }
        if (cur.points.empty()) cur.points.push_back(pen);
        int n = curveSteps(pen, ctl, to, tolerance);
        // Only the inner points are computed; the end point is added as it is, so rounding cannot
        // open a gap.
        for (int i = 1; i < n; ++i) addPoint(quadAt(pen, ctl, to, double(i) / n));
        addPoint(to);
        segments = true;
        break;
      }
    }
    pen = to;
    penValid = valid;
  }
  finish(false);
  return out;
}

// Casts a ray from p towards larger x and counts crossings by direction. In the square (0,0) to
// (10,10), p = (5,5) meets the edge at x = 10 and not the one at x = 0, so winding is 1 and p is
// inside. Each crossing adds or takes 1, so the parity also serves EvenOdd.
bool Path::contains(const Point& p, FillRule rule) const {
  if (!finite(p)) return false;
  int winding = 0;
  for (const Polyline& line : flatten(Matrix(), 0.02)) {
    const auto& pts = line.points;
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
      const Point& a = pts[i];
      // The index wraps, so open polylines are closed for filling.
      const Point& b = pts[(i + 1) % n];
      // Half-open in y so a vertex on the ray counts once.
      if ((a.y <= p.y) == (b.y <= p.y)) continue;
      double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
      if (x > p.x) winding += b.y > a.y ? 1 : -1;
    }
  }
  return rule == FillRule::EvenOdd ? (winding & 1) != 0 : winding != 0;
}

bool Path::strokeContains(const Point& p, const StrokeStyle& style) const {
  if (!finite(p)) return false;
  double half = std::isfinite(style.thickness) && style.thickness > 0 ? style.thickness / 2 : 0.5;
  for (const Polyline& line : flatten(Matrix(), 0.02)) {
    const auto& pts = line.points;
    size_t n = pts.size();
    if (n == 1 && Point::distance(p, pts[0]) <= half) return true;
    // Only a closed polyline has an edge from its last point to its first. flatten() emits no
    // empty polylines, so n - 1 cannot wrap round.
    size_t segs = line.closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i)
      if (distanceToSegment(p, pts[i], pts[(i + 1) % n]) <= half) return true;
  }
  return false;
}

}  // namespace rt
