// Sampling a pixel buffer through a matrix, shared by bitmap drawing and
// bitmap-filled paths. Internal to the drawing code.
#pragma once

#include <cstdint>

#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"

namespace rt::detail {

// A colour transform applied to premultiplied pixels, with the common cases
// (identity, alpha or colour multipliers only) kept cheap.
class PixelColorTransform {
 public:
  explicit PixelColorTransform(const ColorTransform& ct);
  bool isIdentity() const { return kind_ == Kind::Identity; }
  void apply(uint32_t* p, int count) const;
  uint32_t apply(uint32_t p) const;

 private:
  enum class Kind { Identity, Scale, General };
  Kind kind_ = Kind::Identity;
  uint32_t scaleA_ = 256, scaleR_ = 256, scaleG_ = 256, scaleB_ = 256;  // 0..256
  // General: multipliers and offsets of red, green, blue, alpha, finite.
  float mul_[4] = {1, 1, 1, 1}, off_[4] = {0, 0, 0, 0};
};

enum class EdgeMode {
  Transparent,  // nothing outside the source
  Repeat,       // the source tiles the plane
  Clamp,        // edge pixels continue outward
};

// Samples a source along rows of the destination. toSource maps destination
// pixel coordinates to source pixel coordinates; pixel centres are sampled.
class SpanSampler {
 public:
  SpanSampler(const PixelBuffer& source, const Matrix& toSource, EdgeMode edge, bool smooth,
              const ColorTransform& ct);
  // Writes premultiplied samples of destination pixels from .. x1 - 1 on
  // row y, of the walk that starts at x0: a clipped redraw starts where a
  // full one does, so it gets the same texels.
  void sample(int y, int x0, int from, int x1, uint32_t* out) const;
  // The part of [x0, x1) on row y that can receive anything (Transparent
  // mode only; other modes cover the whole row). Returns false when empty.
  bool span(int y, int& x0, int& x1) const;

 private:
  // Both walk from (u, v), first stepping over `skip` pixels.
  void sampleSmooth(double u, double v, int skip, int count, uint32_t* out) const;
  void sampleNearest(double u, double v, int skip, int count, uint32_t* out) const;

  const PixelBuffer& src_;
  Matrix m_;
  EdgeMode edge_;
  bool smooth_;
  PixelColorTransform ct_;
};

// Draws source through matrix into target's pixels inside area, blended
// source-over.
void drawBitmap(PixelBuffer& target, const PixelRect& area, const PixelBuffer& source,
                const Matrix& matrix, const ColorTransform& ct, bool smoothing);

}  // namespace rt::detail
