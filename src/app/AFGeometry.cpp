// Angles, points and polygon geometry of AF.
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <limits>
#include <numbers>

#include "app/AF.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

// Computes angle differences, point transforms, segment crossings and polygon queries, holding no
// state between calls. Segment tests rest on one shared crossing routine, and the point-in-polygon
// test counts crossings through it. Polygon walks take consecutive point pairs as edges, so a
// closed shape must repeat its first point at the end. Polygon intersection instead closes its
// paths itself and works on whole-number coordinates through Clipper.
double AF::distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

void AF::matrixTransformPoint(const rt::Matrix& M, rt::Point& PDes, const rt::Point& PRef) {
  // Both coordinates are copied first so that PDes and PRef may be the same point; otherwise the
  // second sum would use the already changed x.
  double x = PRef.x;
  double y = PRef.y;
  PDes.x = M.a * x + M.c * y + M.tx;
  PDes.y = M.b * x + M.d * y + M.ty;
}

// Leaves out tx and ty, so it suits directions and offsets, which a translation must not change.
void AF::matrixDeltaTransformPoint(const rt::Matrix& M, rt::Point& PDes, const rt::Point& PRef) {
  double x = PRef.x;
  double y = PRef.y;
  PDes.x = M.a * x + M.c * y;
  PDes.y = M.b * x + M.d * y;
}

double AF::angleDifferenceRad(double angle1, double angle2) {
  double d = angle1 - angle2;
  // Going through sine and cosine wraps the difference into -pi to pi, whatever number of turns
  // the inputs contain.
  return std::atan2(std::sin(d), std::cos(d));
}

// The result lies within -180 to 180: 350 against 10 gives -20, not 340.
double AF::angleDifferenceDeg(double angle1, double angle2) {
  double d = (angle1 - angle2) * std::numbers::pi / 180;
  return std::atan2(std::sin(d), std::cos(d)) / std::numbers::pi * 180;
}

// Tests whether the angle is within half the range's width of its middle. In degrees, 350 to 370
// has middle 360 and half 10, so 5 is inside. Written as 350 to 10, the middle is 180 and the
// range covers the other way round, so the end must not be below the start.
bool AF::angleInRangeRad(double angle, double angleRangeStart, double angleRangeEnd) {
  double mid = (angleRangeStart + angleRangeEnd) / 2;
  double half = std::abs(angleDifferenceRad(mid, angleRangeStart));
  return std::abs(angleDifferenceRad(mid, angle)) <= half;
}

// Finds the nearest edge hit by a ray, or nothing. The index returned is that of the edge's second
// point, so it starts at 1. From (0, 0) at pi/4, the edge (10, 0) to (10, 20) is hit at (10, 10),
// about 14.14 away.
std::optional<AF::IntersectDistance> AF::getIntersectDistance(const rt::Point& start, double angle,
                                                              const std::vector<rt::Point>& polygonPoints,
                                                              double offsetX, double offsetY) {
  // Rounding could push a crossing just outside an upright or level edge, whose range in one
  // direction has no width.
  constexpr double kSlack = 0.0001;
  const double sx = start.x;
  const double sy = start.y;
  // This equals 1 / tan(angle), so 1 / k is the slope of the ray's line.
  const double k = std::tan(-angle - std::numbers::pi / 2);
  std::optional<IntersectDistance> best;
  for (size_t i = 1; i < polygonPoints.size(); ++i) {
    double x1 = polygonPoints[i - 1].x + offsetX;
    double y1 = polygonPoints[i - 1].y + offsetY;
    double x2 = polygonPoints[i].x + offsetX;
    double y2 = polygonPoints[i].y + offsetY;
    double dx = x2 - x1;
    double dy = y2 - y1;

    double x = (dx * (sx / k - sy + y1) - x1 * dy) / (dx / k - dy);
    // Written as a negated test so that NaN, which a parallel edge can produce through 0 / 0, is
    // rejected as well.
    if (!(x >= std::min(x1, x2) - kSlack && x <= std::max(x1, x2) + kSlack)) continue;
    double y = (dy * (k * sy - sx + x1) - y1 * dx) / (k * dy - dx);
    if (!(y >= std::min(y1, y2) - kSlack && y <= std::max(y1, y2) + kSlack)) continue;
    // Crossings behind the start point the other way.
    if (!(std::abs(angle - std::atan2(sy - y, sx - x)) > 0.1)) continue;

    double dist = std::sqrt((sx - x) * (sx - x) + (sy - y) * (sy - y));
    // The strict comparison keeps the earlier edge when two are equally near, as at a shared
    // corner.
    if (!best || dist < best->distance) best = IntersectDistance{static_cast<int32_t>(i), dist, x, y};
  }
  return best;
}

namespace {

// The crossing parameters of two segments; false when they are parallel or
// miss each other.
bool crossing(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
              double& t) {
  double bx = x2 - x1, by = y2 - y1;
  double dx = x4 - x3, dy = y4 - y3;
  double den = bx * dy - by * dx;
  // Collinear segments and segments of zero length also give 0 here, so they count as not crossing
  // even where they overlap.
  if (den == 0) return false;
  double cx = x3 - x1, cy = y3 - y1;
  // t is the position along the first segment and u along the second, both from 0 to 1 with the
  // ends included. For (0, 0) to (10, 0) and (5, -5) to (5, 5), den is 100 and both are 0.5. t is
  // written even when the result is false, so read it only after true.
  t = (cx * dy - cy * dx) / den;
  if (!(t >= 0 && t <= 1)) return false;
  double u = (cx * by - cy * bx) / den;
  return u >= 0 && u <= 1;
}

}  // namespace

std::optional<rt::Point> AF::segIntersection(double x1, double y1, double x2, double y2, double x3, double y3,
                                             double x4, double y4) {
  double t = 0;
  if (!crossing(x1, y1, x2, y2, x3, y3, x4, y4, t)) return std::nullopt;
  return rt::Point(x1 + t * (x2 - x1), y1 + t * (y2 - y1));
}

bool AF::segIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  double t = 0;
  return crossing(x1, y1, x2, y2, x3, y3, x4, y4, t);
}

// Tests the segment against the four sides, so one lying wholly inside the rectangle gives false.
bool AF::recIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  return segIntersect(x1, y1, x2, y2, x3, y3, x4, y3) || segIntersect(x1, y1, x2, y2, x4, y3, x4, y4) ||
         segIntersect(x1, y1, x2, y2, x4, y4, x3, y4) || segIntersect(x1, y1, x2, y2, x3, y4, x3, y3);
}

// An odd number of crossings means inside. x and y must already be relative to minX and minY,
// while the points of P are not and are shifted here. For a square from 10 to 20 with both
// minimums 10, the point (5, 5) crosses just the left side and is inside.
bool AF::pointInsidePolygon(const std::vector<rt::Point>& P, double minX, double minY, double x, double y) {
  // The test ray runs to the left edge of the box, slightly tilted so that
  // it does not pass exactly through vertices at the height y.
  const double endY = y - 0.00001;
  int crossings = 0;
  for (size_t i = 1; i < P.size(); ++i) {
    if (segIntersect(P[i - 1].x - minX, P[i - 1].y - minY, P[i].x - minX, P[i].y - minY, x, y, 0, endY)) {
      ++crossings;
    }
  }
  return crossings % 2 == 1;
}

// Measures to the outline, so a point inside also gets a positive distance. With fewer than two
// points there is no edge and the largest double comes back.
double AF::getPointDistanceFromPolygon(const rt::Point& point, const std::vector<rt::Point>& polygonPoints,
                                       double offsetX, double offsetY) {
  double best = std::numeric_limits<double>::max();
  const rt::Point offset(offsetX, offsetY);
  for (size_t i = 1; i < polygonPoints.size(); ++i) {
    rt::Point a = polygonPoints[i - 1] + offset;
    rt::Point b = polygonPoints[i] + offset;
    rt::Point ab = b - a;
    double lengthSq = ab.x * ab.x + ab.y * ab.y;
    rt::Point nearest = a;
    // An edge of zero length keeps its first point as the nearest, which avoids dividing by zero.
    if (lengthSq != 0) {
      // c is the projection along the edge, 0 at a and 1 at b. For (0, 0) to (10, 0) and the point
      // (15, 5) it is 1.5, so b is the nearest.
      double c = ((point.x - a.x) * ab.x + (point.y - a.y) * ab.y) / lengthSq;
      if (c > 1) nearest = b;
      else if (c >= 0) nearest = a + ab * c;
    }
    best = std::min(best, rt::Point::distance(point, nearest));
  }
  return best;
}

namespace {

ClipperLib::Path toClipperPath(const std::vector<rt::Point>& points) {
  // Coordinates beyond this cannot be clipped exactly.
  constexpr double kLimit = 1e15;
  ClipperLib::Path path;
  path.reserve(points.size());
  for (const rt::Point& p : points) {
    double x = rt::roundHalfUp(p.x);
    double y = rt::roundHalfUp(p.y);
    // The negated test also catches NaN. It must come before the casts, since converting a double
    // that does not fit the integer type is undefined.
    if (!(std::abs(x) <= kLimit && std::abs(y) <= kLimit)) throw rt::Error("polygon coordinate out of range");
    path.emplace_back(static_cast<ClipperLib::cInt>(x), static_cast<ClipperLib::cInt>(y));
  }
  return path;
}

}  // namespace

std::vector<std::vector<rt::Point>> AF::getPolygonIntersections(const std::vector<rt::Point>& subjectPolygon,
                                                                const std::vector<rt::Point>& clipPolygon) {
  ClipperLib::Clipper clipper;
  clipper.AddPath(toClipperPath(subjectPolygon), ClipperLib::ptSubject, true);
  clipper.AddPath(toClipperPath(clipPolygon), ClipperLib::ptClip, true);
  ClipperLib::Paths solution;
  // Even-odd filling treats a doubly covered part of a self-crossing polygon as a hole. The
  // overlap may fall into several pieces, or none, hence a list of polygons.
  clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);

  std::vector<std::vector<rt::Point>> result;
  result.reserve(solution.size());
  for (const ClipperLib::Path& path : solution) {
    std::vector<rt::Point>& polygon = result.emplace_back();
    polygon.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
      polygon.emplace_back(static_cast<double>(p.X), static_cast<double>(p.Y));
    }
  }
  return result;
}
