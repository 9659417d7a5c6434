#include "physics/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "runtime/error.h"

namespace phys {

namespace {

// ---- Exact orientation --------------------------------------------------
// Error-free transformations: each result is the rounded value plus the
// exact rounding error, so sums of them represent a real number exactly.

void twoSum(double a, double b, double& s, double& err) {
  s = a + b;
  double bv = s - a;
  double av = s - bv;
  err = (a - av) + (b - bv);
}

void twoProduct(double a, double b, double& p, double& err) {
  p = a * b;
  err = std::fma(a, b, -p);
}

// Adds b to an expansion whose components do not overlap; the result does
// not overlap either and grows in magnitude along the vector.
void growExpansion(std::vector<double>& e, double b) {
  double q = b;
  for (double& component : e) {
    double s, err;
    twoSum(q, component, s, err);
    component = err;
    q = s;
  }
  e.push_back(q);
}

int expansionSign(const std::vector<double>& e) {
  for (auto it = e.rbegin(); it != e.rend(); ++it) {
    if (*it > 0) return 1;
    if (*it < 0) return -1;
  }
  return 0;
}

int exactOrientation(Vec2 a, Vec2 b, Vec2 c) {
  double x1, x1e, y2, y2e, y1, y1e, x2, x2e;
  twoSum(b.x, -a.x, x1, x1e);
  twoSum(c.y, -a.y, y2, y2e);
  twoSum(b.y, -a.y, y1, y1e);
  twoSum(c.x, -a.x, x2, x2e);
  const double left[2] = {x1, x1e}, leftB[2] = {y2, y2e};
  const double right[2] = {y1, y1e}, rightB[2] = {x2, x2e};
  std::vector<double> sum;
  sum.reserve(20);
  for (double l : left) {
    for (double m : leftB) {
      double p, err;
      twoProduct(l, m, p, err);
      growExpansion(sum, p);
      growExpansion(sum, err);
    }
  }
  for (double r : right) {
    for (double m : rightB) {
      double p, err;
      twoProduct(r, m, p, err);
      growExpansion(sum, -p);
      growExpansion(sum, -err);
    }
  }
  return expansionSign(sum);
}

// Between (ends included), along the line's dominant axis; the caller has checked
// that the three points are collinear.
bool onSegment(Vec2 a, Vec2 b, Vec2 p) {
  if (a.x != b.x) return (p.x >= std::min(a.x, b.x)) && (p.x <= std::max(a.x, b.x));
  return (p.y >= std::min(a.y, b.y)) && (p.y <= std::max(a.y, b.y));
}

// Closed segments: touching counts.
bool segmentsTouch(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
  int o1 = orientation(p1, p2, q1);
  int o2 = orientation(p1, p2, q2);
  int o3 = orientation(q1, q2, p1);
  int o4 = orientation(q1, q2, p2);
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  if (o1 == 0 && onSegment(p1, p2, q1)) return true;
  if (o2 == 0 && onSegment(p1, p2, q2)) return true;
  if (o3 == 0 && onSegment(q1, q2, p1)) return true;
  if (o4 == 0 && onSegment(q1, q2, p2)) return true;
  return false;
}

// The polygon without repeated neighbouring points (the last point is a
// neighbour of the first).
Polygon distinctPoints(const Polygon& points) {
  Polygon out;
  out.reserve(points.size());
  for (const Vec2& p : points) {
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  }
  while (out.size() > 1 && out.front() == out.back()) out.pop_back();
  return out;
}

// Three collinear neighbours a, b, c where c lies back on a's side of b:
// the outline folds back over itself at b.
bool foldsBack(Vec2 a, Vec2 b, Vec2 c) {
  if (a.x != b.x) return (a.x < b.x) == (c.x < b.x) || c.x == b.x;
  return (a.y < b.y) == (c.y < b.y) || c.y == b.y;
}

Polygon withoutStraightCorners(Polygon p) {
  bool changed = true;
  while (changed && p.size() > 3) {
    changed = false;
    for (size_t i = 0; i < p.size() && p.size() > 3; ++i) {
      size_t prev = (i + p.size() - 1) % p.size();
      size_t next = (i + 1) % p.size();
      if (orientation(p[prev], p[i], p[next]) == 0) {
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        --i;
      }
    }
  }
  return p;
}

bool pointInClosedTriangle(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
  return orientation(a, b, p) >= 0 && orientation(b, c, p) >= 0 && orientation(c, a, p) >= 0;
}

// Corners of a piece as indices into the polygon's points.
using Piece = std::vector<int>;

int indexOf(const Piece& piece, int v) {
  auto it = std::find(piece.begin(), piece.end(), v);
  return it == piece.end() ? -1 : static_cast<int>(it - piece.begin());
}

// The piece holds the directed edge a -> b.
bool hasEdge(const Piece& piece, int a, int b) {
  int i = indexOf(piece, a);
  if (i < 0) return false;
  return piece[(static_cast<size_t>(i) + 1) % piece.size()] == b;
}

}  // namespace

int orientation(Vec2 a, Vec2 b, Vec2 c) {
  double left = (b.x - a.x) * (c.y - a.y);
  double right = (b.y - a.y) * (c.x - a.x);
  double det = left - right;
  // Error bound of the plain evaluation; beyond it the sign is certain.
  constexpr double kEps = std::numeric_limits<double>::epsilon() / 2;
  double bound = (3.0 + 16.0 * kEps) * kEps * (std::fabs(left) + std::fabs(right));
  if (std::isfinite(det) && std::fabs(det) > bound) return det > 0 ? 1 : -1;
  return exactOrientation(a, b, c);
}

double signedArea(const Polygon& points) {
  size_t n = points.size();
  if (n < 3) return 0;
  double twice = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2& p = points[i];
    const Vec2& q = points[(i + 1) % n];
    twice += p.x * q.y - q.x * p.y;
  }
  return twice / 2;
}

double area(const Polygon& points) { return std::fabs(signedArea(points)); }

Vec2 centroid(const Polygon& points) {
  size_t n = points.size();
  if (n == 0) return {};
  double a = signedArea(points);
  if (a == 0) {
    Vec2 sum;
    for (const Vec2& p : points) sum = sum + p;
    return sum * (1.0 / static_cast<double>(n));
  }
  // Relative to the first point, to keep far-off polygons accurate.
  Vec2 o = points[0];
  double cx = 0, cy = 0, twice = 0;
  for (size_t i = 0; i < n; ++i) {
    Vec2 p = points[i] - o;
    Vec2 q = points[(i + 1) % n] - o;
    double c = p.x * q.y - q.x * p.y;
    twice += c;
    cx += (p.x + q.x) * c;
    cy += (p.y + q.y) * c;
  }
  if (twice == 0) return o;
  return {o.x + cx / (3 * twice), o.y + cy / (3 * twice)};
}

Winding winding(const Polygon& points) {
  Polygon p = distinctPoints(points);
  if (p.size() < 3) return Winding::None;
  size_t low = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    if (p[i].x < p[low].x || (p[i].x == p[low].x && p[i].y < p[low].y)) low = i;
  }
  size_t n = p.size();
  // Straight runs through the extreme corner say nothing; look past them.
  for (size_t step = 1; step < n; ++step) {
    const Vec2& prev = p[(low + n - step) % n];
    const Vec2& next = p[(low + step) % n];
    int o = orientation(prev, p[low], next);
    if (o > 0) return Winding::Clockwise;
    if (o < 0) return Winding::CounterClockwise;
  }
  return Winding::None;
}

bool isConvex(const Polygon& points) {
  Polygon p = distinctPoints(points);
  size_t n = p.size();
  if (n < 3) return false;
  int sense = 0;
  for (size_t i = 0; i < n; ++i) {
    int o = orientation(p[(i + n - 1) % n], p[i], p[(i + 1) % n]);
    if (o == 0) {
      if (foldsBack(p[(i + n - 1) % n], p[i], p[(i + 1) % n])) return false;
      continue;
    }
    if (sense == 0) sense = o;
    else if (o != sense) return false;
  }
  if (sense == 0) return false;
  // Turning one way everywhere can still wind round twice (a pentagram).
  return isSimple(p);
}

bool isSimple(const Polygon& points) {
  Polygon p = distinctPoints(points);
  size_t n = p.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i) {
    const Vec2& a = p[i];
    const Vec2& b = p[(i + 1) % n];
    const Vec2& c = p[(i + 2) % n];
    if (orientation(a, b, c) == 0 && foldsBack(a, b, c)) return false;
  }
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      bool neighbours = (j == i + 1) || (i == 0 && j == n - 1);
      if (neighbours) continue;
      if (segmentsTouch(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  }
  return winding(p) != Winding::None;
}

std::vector<Polygon> decomposeConvex(const Polygon& points) {
  if (!isSimple(points)) throw rt::Error("polygon is not simple");
  Polygon p = withoutStraightCorners(distinctPoints(points));
  if (winding(p) == Winding::CounterClockwise) std::reverse(p.begin(), p.end());
  if (isConvex(p)) return {p};

  // Ear clipping over the original corners only.
  std::vector<int> ring(p.size());
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int>(i);
  std::vector<Piece> pieces;
  std::vector<std::pair<int, int>> diagonals;
  auto at = [&](int v) { return p[static_cast<size_t>(v)]; };

  while (ring.size() > 3) {
    size_t n = ring.size();
    bool clipped = false;
    for (size_t i = 0; i < n && !clipped; ++i) {
      int a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
      if (orientation(at(a), at(b), at(c)) <= 0) continue;
      bool empty = true;
      for (int v : ring) {
        if (v == a || v == b || v == c) continue;
        if (pointInClosedTriangle(at(a), at(b), at(c), at(v))) { empty = false; break; }
      }
      if (!empty) continue;
      pieces.push_back({a, b, c});
      diagonals.emplace_back(c, a);
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) {
      // Only straight corners can stall the clipping; they lie on an edge of
      // what is left, so dropping them keeps the cover exact.
      size_t before = ring.size();
      for (size_t i = 0; i < ring.size() && ring.size() > 3; ++i) {
        size_t m = ring.size();
        if (orientation(at(ring[(i + m - 1) % m]), at(ring[i]), at(ring[(i + 1) % m])) == 0) {
          ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
          --i;
        }
      }
      if (ring.size() == before) throw rt::Error("polygon is not simple");
    }
  }
  pieces.push_back(ring);

  // Merge neighbours across a diagonal while both ends stay convex.
  for (auto [a, b] : diagonals) {
    int first = -1, second = -1;
    for (size_t k = 0; k < pieces.size(); ++k) {
      if (hasEdge(pieces[k], a, b)) first = static_cast<int>(k);
      else if (hasEdge(pieces[k], b, a)) second = static_cast<int>(k);
    }
    if (first < 0 || second < 0) continue;
    const Piece& pa = pieces[static_cast<size_t>(first)];
    const Piece& pb = pieces[static_cast<size_t>(second)];
    // pa runs ... a b ..., pb runs ... b a ...; the merge walks pa from b
    // round to a, then pb from a (exclusive) round to b (exclusive).
    Piece merged;
    size_t ia = static_cast<size_t>(indexOf(pa, b));
    for (size_t k = 0; k < pa.size(); ++k) merged.push_back(pa[(ia + k) % pa.size()]);
    size_t ib = static_cast<size_t>(indexOf(pb, a));
    for (size_t k = 1; k + 1 < pb.size(); ++k) merged.push_back(pb[(ib + k) % pb.size()]);
    bool convex = true;
    size_t m = merged.size();
    for (size_t k = 0; k < m && convex; ++k) {
      if (merged[k] != a && merged[k] != b) continue;
      if (orientation(at(merged[(k + m - 1) % m]), at(merged[k]), at(merged[(k + 1) % m])) < 0) convex = false;
    }
    if (!convex) continue;
    size_t lo = static_cast<size_t>(std::min(first, second)), hi = static_cast<size_t>(std::max(first, second));
    pieces[lo] = std::move(merged);
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(hi));
  }

  std::vector<Polygon> out;
  out.reserve(pieces.size());
  for (const Piece& piece : pieces) {
    Polygon poly;
    poly.reserve(piece.size());
    for (int v : piece) poly.push_back(at(v));
    out.push_back(withoutStraightCorners(std::move(poly)));
  }
  return out;
}

Polygon boxPolygon(double width, double height, Vec2 centre) {
  double hw = width / 2, hh = height / 2;
  return {{centre.x - hw, centre.y - hh},
          {centre.x + hw, centre.y - hh},
          {centre.x + hw, centre.y + hh},
          {centre.x - hw, centre.y + hh}};
}

}  // namespace phys
