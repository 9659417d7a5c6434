// Plane geometry shared by the whole runtime: points, rectangles, the 2x3
// affine matrix and the per-channel colour transform.
#pragma once

#include <cmath>
#include <cstdint>

namespace rt {

struct Point {
  double x = 0;
  double y = 0;

  Point() = default;
  Point(double x_, double y_) : x(x_), y(y_) {}

  double length() const { return std::hypot(x, y); }
  static double distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }
  Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
  Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
  Point operator*(double s) const { return {x * s, y * s}; }
  bool operator==(const Point& o) const = default;
};

// An axis-aligned rectangle. A width or height of 0 or less is empty.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Rect() = default;
  Rect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
  static Rect fromEdges(double left, double top, double right, double bottom) {
    return {left, top, right - left, bottom - top};
  }

  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return !(width > 0 && height > 0); }

  // Half-open: the right and bottom edges are outside.
  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  bool contains(const Point& p) const { return contains(p.x, p.y); }

  // An empty rectangle adds nothing to a union.
  Rect united(const Rect& o) const;
  // Empty (all zero) when the two do not overlap.
  Rect intersection(const Rect& o) const;
  bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
  Rect inflated(double dx, double dy) const { return {x - dx, y - dy, width + 2 * dx, height + 2 * dy}; }
  bool operator==(const Rect& o) const = default;
};

// Affine matrix
//   | a c tx |
//   | b d ty |
// mapping (x, y) to (a x + c y + tx, b x + d y + ty).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Matrix() = default;
  Matrix(double a_, double b_, double c_, double d_, double tx_, double ty_)
      : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

  static Matrix identity() { return {}; }
  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix rotation(double radians);

  // This matrix followed by m: the result maps p to m(this(p)).
  Matrix& concat(const Matrix& m);
  Matrix concatenated(const Matrix& m) const { return Matrix(*this).concat(m); }
  // Returns false and leaves the matrix unchanged when it is singular.
  bool invert();
  Matrix inverted() const;  // identity when singular
  double determinant() const { return a * d - b * c; }

  Matrix& translate(double x, double y) { tx += x; ty += y; return *this; }
  Matrix& scale(double sx, double sy);       // applied after the current transform
  Matrix& rotate(double radians);            // applied after the current transform

  Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  // The bounding box of a rectangle's four transformed corners.
  Rect transformRect(const Rect& r) const;

  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  bool operator==(const Matrix& o) const = default;
};

// Per channel: out = in * multiplier + offset, channels 0..255, then clamped.
struct ColorTransform {
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

  ColorTransform() = default;
  ColorTransform(double rm, double gm, double bm, double am, double ro, double go, double bo, double ao)
      : redMultiplier(rm), greenMultiplier(gm), blueMultiplier(bm), alphaMultiplier(am),
        redOffset(ro), greenOffset(go), blueOffset(bo), alphaOffset(ao) {}

  // This transform followed by second: applying the result equals applying
  // this one and then second.
  ColorTransform& concat(const ColorTransform& second);
  ColorTransform concatenated(const ColorTransform& second) const { return ColorTransform(*this).concat(second); }
  bool isIdentity() const;
  // Applies the transform to one straight (not premultiplied) ARGB colour.
  uint32_t apply(uint32_t argb) const;
  bool operator==(const ColorTransform& o) const = default;
};

}  // namespace rt
