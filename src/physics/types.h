// Small value types of the physics layer. Coordinates follow the game's
// screen: x grows to the right, y grows downward, rotations are radians and
// turn from +x towards +y.
#pragma once

#include <cstdint>
#include <limits>

#include "runtime/geometry.h"

namespace phys {

using Vec2 = rt::Point;

inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// Turned by the given angle in the sense of body rotations.
Vec2 rotated(Vec2 v, double radians);

enum class BodyType { Dynamic, Kinematic, Static };

// Axis-aligned bounds in world coordinates. An empty box (a body without
// shapes) has left > right.
struct Bounds {
  double left = std::numeric_limits<double>::infinity();
  double top = std::numeric_limits<double>::infinity();
  double right = -std::numeric_limits<double>::infinity();
  double bottom = -std::numeric_limits<double>::infinity();

  bool isEmpty() const { return left > right || top > bottom; }
  double width() const { return isEmpty() ? 0 : right - left; }
  double height() const { return isEmpty() ? 0 : bottom - top; }
  void include(const Bounds& o);
  bool operator==(const Bounds& o) const = default;
};

// Interaction filter of a shape: two shapes interact when (a.group & b.mask)
// and (b.group & a.mask) are both non-zero. The defaults are in defaults.h.
struct Filter {
  int32_t group;
  int32_t mask;

  Filter();
  Filter(int32_t group_, int32_t mask_) : group(group_), mask(mask_) {}
  bool operator==(const Filter& o) const = default;
};

bool interacts(const Filter& a, const Filter& b);

// How two touching bodies meet: a collision pushes them apart, a sensor
// contact (either shape is a sensor) only reports the overlap.
enum class ContactKind { Collision, Sensor };

// The impulse the contacts gave a body during the last step: linear part
// and the turning part about the body's centre of mass.
struct ContactImpulse {
  double x = 0;
  double y = 0;
  double angular = 0;
  double length() const;
};

}  // namespace phys
