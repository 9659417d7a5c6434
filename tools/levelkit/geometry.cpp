/*
 * Plane geometry on polygons, held as vertex loops whose last point joins back to the first, plus
 * a grid that measures how shapes cover one another. The exact tests build on orient and share
 * small tolerances, so rounding noise does not decide them. The grid works by sampling cell
 * centres: a caller clears it, adds each shape under its own tag, then reads the counts, as the
 * fold search does for every candidate.
 */
#include "geometry.h"

#include <algorithm>
#include <limits>

namespace levelkit {

double signedArea(const Polygon& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
  return a / 2;
}

double area(const Polygon& p) { return std::fabs(signedArea(p)); }

// Weights each edge by its cross product. Here a is twice the signed area, so the usual division
// by six areas becomes 3 * a, and the winding cancels out. The unit square gives a = 2 and cx = 3,
// so x = 3 / 6 = 0.5. A loop with no area falls back to its first point, which avoids dividing by
// zero.
Vec2 centroid(const Polygon& p) {
  double a = 0, cx = 0, cy = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2 u = p[i], v = p[(i + 1) % n];
    const double c = cross(u, v);
    a += c;
    cx += (u.x + v.x) * c;
    cy += (u.y + v.y) * c;
  }
  if (a == 0) return p.empty() ? Vec2{} : p[0];
  return {cx / (3 * a), cy / (3 * a)};
}

static int orient(Vec2 a, Vec2 b, Vec2 c) {
  const double v = cross(b - a, c - a);
  // The tolerance grows with the two lengths, as the cross product does, so long segments are not
  // held to a stricter test than short ones.
  const double eps = 1e-9 * (1 + length(b - a) * length(c - a));
  return v > eps ? 1 : (v < -eps ? -1 : 0);
}

// Checks only the bounding box, so q must already be known to lie on the line through a and b.
static bool onSegment(Vec2 a, Vec2 b, Vec2 q) {
  return std::min(a.x, b.x) - 1e-9 <= q.x && q.x <= std::max(a.x, b.x) + 1e-9 &&
         std::min(a.y, b.y) - 1e-9 <= q.y && q.y <= std::max(a.y, b.y) + 1e-9;
}

static bool segmentsTouch(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  // Each segment's ends lie on different sides of the other, or one end lies on it. The checks
  // below handle collinear segments.
  if (o1 != o2 && o3 != o4) return true;
  if (o1 == 0 && onSegment(a, b, c)) return true;
  if (o2 == 0 && onSegment(a, b, d)) return true;
  if (o3 == 0 && onSegment(c, d, a)) return true;
  if (o4 == 0 && onSegment(c, d, b)) return true;
  return false;
}

static bool same(Vec2 a, Vec2 b) { return distance(a, b) < 1e-9; }

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  // Segments that only share an endpoint meet there and nowhere else unless
  // they run along each other.
  const bool shareEnd = same(a, c) || same(a, d) || same(b, c) || same(b, d);
  if (!shareEnd) return segmentsTouch(a, b, c, d);
  Vec2 s = same(a, c) || same(a, d) ? a : b;   // the shared point
  Vec2 p = same(s, a) ? b : a;                 // the other end of ab
  Vec2 q = same(s, c) ? d : c;                 // the other end of cd
  if (orient(s, p, q) != 0) return false;
  // With s at (0, 0) and p at (2, 0), q at (1, 0) gives 2, an overlap; q at (-1, 0) gives -2, a
  // straight continuation.
  return dot(p - s, q - s) > 0;  // collinear and pointing the same way: overlap
}

bool isSimple(const Polygon& p) {
  const size_t n = p.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i)
    if (same(p[i], p[(i + 1) % n])) return false;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      // The first and last edges are neighbours too, through the closing point. Neighbours may
      // share that point, while other edges may not touch at all.
      const bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
      const Vec2 a = p[i], b = p[(i + 1) % n], c = p[j], d = p[(j + 1) % n];
      if (adjacent) {
        if (segmentsCross(a, b, c, d)) return false;
      } else if (segmentsTouch(a, b, c, d)) {
        return false;
      }
    }
  }
  return std::fabs(signedArea(p)) > 1e-9;
}

bool contains(const Polygon& p, Vec2 q) {
  bool in = false;
  for (size_t i = 0, n = p.size(), j = n - 1; i < n; j = i++) {
    const Vec2 a = p[i], b = p[j];
    // Counts crossings of a ray towards +x. The strict test on both ends counts a vertex at the
    // ray's height once and skips level edges, so the division below never meets zero.
    if ((a.y > q.y) != (b.y > q.y)) {
      const double x = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (q.x < x) in = !in;
    }
  }
  // Points on the outline count as outside.
  return in && distanceToBoundary(p, q) > 1e-9;
}

Vec2 closestOnSegment(Vec2 q, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const double l2 = dot(ab, ab);
  if (l2 == 0) return a;
  const double t = std::clamp(dot(q - a, ab) / l2, 0.0, 1.0);
  return a + ab * t;
}

double distanceToSegment(Vec2 q, Vec2 a, Vec2 b) { return distance(q, closestOnSegment(q, a, b)); }

double distanceToBoundary(const Polygon& p, Vec2 q) {
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 0, n = p.size(); i < n; ++i) best = std::min(best, distanceToSegment(q, p[i], p[(i + 1) % n]));
  return best;
}

Polygon transformed(const Polygon& p, const Pose& pose) {
  Polygon out;
  out.reserve(p.size());
  for (Vec2 v : p) out.push_back(pose.apply(v));
  return out;
}

Box bounds(const Polygon& p) {
  // An empty polygon keeps this inverted box, which changes nothing when merged; the overload
  // below starts from it.
  Box b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (Vec2 v : p) {
    b.x0 = std::min(b.x0, v.x);
    b.y0 = std::min(b.y0, v.y);
    b.x1 = std::max(b.x1, v.x);
    b.y1 = std::max(b.y1, v.y);
  }
  return b;
}

Box bounds(const std::vector<Polygon>& ps) {
  Box b = bounds(Polygon{});
  for (const Polygon& p : ps) {
    const Box c = bounds(p);
    b = {std::min(b.x0, c.x0), std::min(b.y0, c.y0), std::max(b.x1, c.x1), std::max(b.y1, c.y1)};
  }
  return b;
}

CoverageGrid::CoverageGrid(Box area, double cell)
    : area_(area),
      cell_(cell),
      cols_(std::max(1, int(std::ceil(area.width() / cell)))),
      rows_(std::max(1, int(std::ceil(area.height() / cell)))),
      count_(size_t(cols_) * rows_),
      mask_(size_t(cols_) * rows_),
      perTag_(kMaxTags),
      pairs_(kMaxTags * kMaxTags) {}

void CoverageGrid::clear() {
  std::fill(count_.begin(), count_.end(), 0);
  std::fill(mask_.begin(), mask_.end(), 0);
  std::fill(perTag_.begin(), perTag_.end(), 0);
  std::fill(pairs_.begin(), pairs_.end(), 0);
  excess_ = 0;
}

// The tag must be below kMaxTags, since it indexes the tables and picks a bit in the mask.
// Whatever lies outside the grid's area is not counted.
void CoverageGrid::add(const Polygon& p, int tag) {
  const Box b = bounds(p);
  const int r0 = std::max(0, int(std::floor((b.y0 - area_.y0) / cell_)));
  const int r1 = std::min(rows_ - 1, int(std::ceil((b.y1 - area_.y0) / cell_)));
  std::vector<double> xs;
  for (int r = r0; r <= r1; ++r) {
    const double y = area_.y0 + (r + 0.5) * cell_;
    xs.clear();
    for (size_t i = 0, n = p.size(), j = n - 1; i < n; j = i++) {
      const Vec2 a = p[i], c = p[j];
      // A closed loop crosses the row's centre line an even number of times, so the sorted
      // crossings pair up into inside spans.
      if ((a.y > y) != (c.y > y)) xs.push_back(a.x + (y - a.y) * (c.x - a.x) / (c.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Cells whose centres lie between the two crossings.
      const int c0 = std::max(0, int(std::ceil((xs[k] - area_.x0) / cell_ - 0.5)));
      // With x0 = 0 and cell 4, crossings at 3 and 11 give c0 = ceil(0.25) = 1 and c1 =
      // floor(2.25) = 2: the cells centred at 6 and 10.
      const int c1 = std::min(cols_ - 1, int(std::floor((xs[k + 1] - area_.x0) / cell_ - 0.5)));
      for (int c = c0; c <= c1; ++c) {
        const size_t i = size_t(r) * cols_ + c;
        const uint32_t bit = 1u << tag;
        // A cell counts once per tag, even if the same tag is added again.
        if (mask_[i] & bit) continue;
        if (count_[i] > 0) {
          // Counts each tag after the first, so three shapes on one cell add 2 here but 3 distinct
          // pairs below.
          ++excess_;
          // Visits the tags already on the cell, clearing the lowest set bit each time. The new
          // bit is set only afterwards, so a tag is never paired with itself.
          for (uint32_t m = mask_[i]; m; m &= m - 1) {
            const int other = __builtin_ctz(m);
            ++pairs_[tag * kMaxTags + other];
            ++pairs_[other * kMaxTags + tag];
          }
        }
        mask_[i] |= bit;
        ++count_[i];
        ++perTag_[tag];
      }
    }
  }
}

}  // namespace levelkit
