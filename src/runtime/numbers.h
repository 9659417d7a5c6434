// Number conversions the game relies on everywhere.
#pragma once

#include <cmath>
#include <cstdint>

namespace rt {

// A real stored into a whole-number field: the fraction is cut towards zero
// and the result wraps modulo 2^32; NaN and infinities give 0. A plain cast
// of an out-of-range double would be undefined behaviour.
inline int32_t toInt32(double v) {
  if (!std::isfinite(v)) return 0;
  double t = std::trunc(v);
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  auto u = static_cast<uint32_t>(m);
  return static_cast<int32_t>(u);
}

inline uint32_t toUint32(double v) { return static_cast<uint32_t>(toInt32(v)); }

// Rounding to the nearest whole number with halves going up (2.5 gives 3,
// -2.5 gives -2), not std::round. Not floor(v + 0.5) either: that sum is
// rounded itself, which turns 0.49999999999999994 into 1 and moves odd whole
// numbers above 2^52. v - floor(v) is exact.
inline double roundHalfUp(double v) {
  double down = std::floor(v);
  return v - down >= 0.5 ? down + 1 : down;
}

}  // namespace rt
