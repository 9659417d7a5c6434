/*
 * Rotation, bounds union, filter matching and impulse length for the physics value types, each
 * worked out from its arguments and fields alone.
 */
#include "physics/types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "physics/defaults.h"

namespace phys {

Vec2 rotated(Vec2 v, double radians) {
  double c = std::cos(radians), s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Needs no test for an empty box: its sides are inverted infinities, so min and max simply yield
// the other box.
void Bounds::include(const Bounds& o) {
  left = std::min(left, o.left);
  top = std::min(top, o.top);
  right = std::max(right, o.right);
  bottom = std::max(bottom, o.bottom);
}

Filter::Filter() : group(defaults::kFilterGroup), mask(defaults::kFilterMask) {}

bool interacts(const Filter& a, const Filter& b) {
  auto ag = static_cast<uint32_t>(a.group), am = static_cast<uint32_t>(a.mask);
  auto bg = static_cast<uint32_t>(b.group), bm = static_cast<uint32_t>(b.mask);
  return (ag & bm) != 0 && (bg & am) != 0;
}

double ContactImpulse::length() const { return std::sqrt(x * x + y * y + angular * angular); }

}  // namespace phys
