// The ease both screen transitions share: slow at both ends.
#pragma once

#include <cmath>
#include <numbers>

// From a (t = 0) to b (t = 1).
inline double cosineInterpolate(double a, double b, double t) {
  const double f = (1 - std::cos(std::numbers::pi * t)) / 2;
  return a * (1 - f) + b * f;
}
