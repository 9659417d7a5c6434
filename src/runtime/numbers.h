// Number conversions the game relies on everywhere.
#pragma once

#include <cmath>
#include <climits>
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

// A real turned into a count, a size or a pixel position: cut towards zero
// and held within [lo, hi]; NaN gives `ifNaN` (clamped too). Every
// double-to-int conversion of sizes and positions goes through these, since a
// plain cast of NaN, an infinity or an out-of-range value is undefined.
inline int clampToInt(double v, int lo = INT32_MIN, int hi = INT32_MAX, int ifNaN = 0) {
  if (std::isnan(v)) return ifNaN < lo ? lo : (ifNaN > hi ? hi : ifNaN);
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<int>(v);
}
inline int floorToInt(double v, int lo = INT32_MIN, int hi = INT32_MAX) { return clampToInt(std::floor(v), lo, hi); }
inline int ceilToInt(double v, int lo = INT32_MIN, int hi = INT32_MAX) { return clampToInt(std::ceil(v), lo, hi); }
// Nearest whole number, halves away from zero (as lround), held in range.
inline int roundToInt(double v, int lo = INT32_MIN, int hi = INT32_MAX) { return clampToInt(std::round(v), lo, hi); }
inline int64_t clampToInt64(double v, int64_t lo, int64_t hi) {
  if (std::isnan(v)) return lo > 0 ? lo : (hi < 0 ? hi : 0);
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(v);
}

// Rounding to the nearest whole number with halves going up (2.5 gives 3,
// -2.5 gives -2), not std::round. Not floor(v + 0.5) either: that sum is
// rounded itself, which turns 0.49999999999999994 into 1 and moves odd whole
// numbers above 2^52. v - floor(v) is exact.
inline double roundHalfUp(double v) {
  double down = std::floor(v);
  return v - down >= 0.5 ? down + 1 : down;
}

}  // namespace rt
