/*
 * Does the longer arithmetic behind rectangles, affine matrices and colour transforms. Matrix
 * scale and rotate build a plain matrix and hand it to concat, so composition order is settled in
 * one place, and inverted works on a copy through invert. ColorTransform::apply unpacks a colour
 * and sends each channel through one clamping helper.
 */
#include "runtime/geometry.h"

#include <algorithm>

namespace rt {

Rect Rect::united(const Rect& o) const {
  // When both are empty, o's test comes first and this rectangle is returned as it stands,
  // position included.
  if (o.isEmpty()) return *this;
  if (isEmpty()) return o;
  return fromEdges(std::min(left(), o.left()), std::min(top(), o.top()),
                   std::max(right(), o.right()), std::max(bottom(), o.bottom()));
}

Rect Rect::intersection(const Rect& o) const {
  double l = std::max(left(), o.left());
  double t = std::max(top(), o.top());
  double r = std::min(right(), o.right());
  double b = std::min(bottom(), o.bottom());
  // Rectangles that only touch count as apart: spans 0..10 and 10..20 give l = r = 10. The negated
  // form also turns a NaN edge here into the empty result.
  if (!(r > l && b > t)) return {};
  return fromEdges(l, t, r, b);
}

Matrix Matrix::rotation(double radians) {
  double c = std::cos(radians), s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

Matrix& Matrix::concat(const Matrix& m) {
  // Built aside because each line still needs the old values, and m may be this very matrix. A
  // translation by 3 followed by a scaling by 2 gives tx = 3 * 2 = 6.
  Matrix r;
  r.a = a * m.a + b * m.c;
  r.b = a * m.b + b * m.d;
  r.c = c * m.a + d * m.c;
  r.d = c * m.b + d * m.d;
  r.tx = tx * m.a + ty * m.c + m.tx;
  r.ty = tx * m.b + ty * m.d + m.ty;
  *this = r;
  return *this;
}

bool Matrix::invert() {
  double det = determinant();
  if (det == 0 || !std::isfinite(det)) return false;
  Matrix r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  // Uses the inverted factors just computed, so the old offset maps back to the origin: scale 2
  // with tx 6 gives r.a = 0.5 and r.tx = -3.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  *this = r;
  return true;
}

Matrix Matrix::inverted() const {
  Matrix m = *this;
  if (!m.invert()) return {};
  return m;
}

Matrix& Matrix::scale(double sx, double sy) { return concat(scaling(sx, sy)); }
Matrix& Matrix::rotate(double radians) { return concat(rotation(radians)); }

Rect Matrix::transformRect(const Rect& r) const {
  Point p[4] = {transformPoint({r.left(), r.top()}), transformPoint({r.right(), r.top()}),
                transformPoint({r.left(), r.bottom()}), transformPoint({r.right(), r.bottom()})};
  // Starts from a real corner; starting from zero would stretch the box to the origin.
  double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
  for (const Point& q : p) {
    l = std::min(l, q.x);
    t = std::min(t, q.y);
    rr = std::max(rr, q.x);
    bb = std::max(bb, q.y);
  }
  return Rect::fromEdges(l, t, rr, bb);
}

ColorTransform& ColorTransform::concat(const ColorTransform& s) {
  // Offsets go before multipliers: if s is this same object, updating the multipliers first would
  // scale the offsets by squared values.
  redOffset = redOffset * s.redMultiplier + s.redOffset;
  greenOffset = greenOffset * s.greenMultiplier + s.greenOffset;
  blueOffset = blueOffset * s.blueMultiplier + s.blueOffset;
  alphaOffset = alphaOffset * s.alphaMultiplier + s.alphaOffset;
  redMultiplier *= s.redMultiplier;
  greenMultiplier *= s.greenMultiplier;
  blueMultiplier *= s.blueMultiplier;
  alphaMultiplier *= s.alphaMultiplier;
  return *this;
}

bool ColorTransform::isIdentity() const { return *this == ColorTransform(); }

namespace {
uint32_t channel(uint32_t v, double mul, double off) {
  double r = v * mul + off;
  if (!(r > 0)) return 0;  // also NaN
  if (r >= 255) return 255;
  // Cuts the fraction: 255 at multiplier 0.5 is 127.5 and gives 127. The tests above keep the cast
  // in range.
  return static_cast<uint32_t>(r);
}
}  // namespace

uint32_t ColorTransform::apply(uint32_t argb) const {
  uint32_t a = channel(argb >> 24, alphaMultiplier, alphaOffset);
  uint32_t r = channel((argb >> 16) & 255, redMultiplier, redOffset);
  uint32_t g = channel((argb >> 8) & 255, greenMultiplier, greenOffset);
  uint32_t b = channel(argb & 255, blueMultiplier, blueOffset);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace rt
