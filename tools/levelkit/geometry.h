// Plane geometry for the level tools: points, polygons, poses and a coarse
// coverage grid used to judge how much parts overlap.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace levelkit {

struct Vec2 {
  double x = 0;
  double y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline double length(Vec2 a) { return std::sqrt(dot(a, a)); }
inline double distance(Vec2 a, Vec2 b) { return length(a - b); }

// Rotation as the physics engine applies it: (x, y) -> (x cos r - y sin r, x sin r + y cos r).
inline Vec2 rotate(Vec2 p, double r) {
  const double c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// A rigid motion: rotate by `angle` about the origin, then move by `offset`.
struct Pose {
  double angle = 0;
  Vec2 offset;
  Vec2 apply(Vec2 p) const { return rotate(p, angle) + offset; }
  // this after `inner`: first inner, then this.
  Pose after(const Pose& inner) const { return {angle + inner.angle, apply(inner.offset)}; }
  static Pose rotationAbout(Vec2 pivot, double angle) {
    return {angle, pivot - rotate(pivot, angle)};
  }
};

using Polygon = std::vector<Vec2>;

double signedArea(const Polygon& p);  // positive when clockwise on screen (y down)
double area(const Polygon& p);
Vec2 centroid(const Polygon& p);  // area centroid, the centre of mass at uniform density
bool isSimple(const Polygon& p);   // no two non-adjacent edges touch or cross
bool contains(const Polygon& p, Vec2 q);  // strictly inside (even-odd)
double distanceToSegment(Vec2 q, Vec2 a, Vec2 b);
double distanceToBoundary(const Polygon& p, Vec2 q);
Vec2 closestOnSegment(Vec2 q, Vec2 a, Vec2 b);
// Proper or touching intersection of segments ab and cd (shared endpoints excluded).
bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d);
Polygon transformed(const Polygon& p, const Pose& pose);

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  Vec2 centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};
Box bounds(const Polygon& p);
Box bounds(const std::vector<Polygon>& ps);

// Counts, per cell of a fixed grid, how many polygons cover the cell centre.
class CoverageGrid {
 public:
  CoverageGrid(Box area, double cell);
  void clear();
  // Adds one polygon under a tag below kMaxTags; cells off the grid are ignored.
  void add(const Polygon& p, int tag);
  // Cells covered by two or more polygons, each counted (count - 1) times.
  long excess() const { return excess_; }
  long covered(int tag) const { return tag < int(perTag_.size()) ? perTag_[tag] : 0; }
  // Cells shared by the polygons with tags a and b (tags below kMaxTags).
  long shared(int a, int b) const { return pairs_[a * kMaxTags + b]; }
  static constexpr int kMaxTags = 32;
  double cellArea() const { return cell_ * cell_; }

 private:
  Box area_;
  double cell_;
  int cols_, rows_;
  std::vector<uint16_t> count_;
  std::vector<uint32_t> mask_;  // which tags cover each cell
  std::vector<long> perTag_;
  std::vector<long> pairs_;
  long excess_ = 0;
};

}  // namespace levelkit
