#include "runtime/numbers.h"
#include "runtime/bitmap_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/pixel_ops.h"

namespace rt::detail {

// --- Colour transform on premultiplied pixels --------------------------------

PixelColorTransform::PixelColorTransform(const ColorTransform& ct) {
  if (ct.isIdentity()) return;
  auto unit = [](double m) { return m >= 0 && m <= 1; };
  if (ct.redOffset == 0 && ct.greenOffset == 0 && ct.blueOffset == 0 && ct.alphaOffset == 0 &&
      unit(ct.redMultiplier) && unit(ct.greenMultiplier) && unit(ct.blueMultiplier) &&
      unit(ct.alphaMultiplier)) {
    // Premultiplied, a channel scales by its multiplier times alpha's.
    kind_ = Kind::Scale;
    auto s = [](double f) { return static_cast<uint32_t>(roundToInt(f * 256, 0, 256)); };
    scaleA_ = s(ct.alphaMultiplier);
    scaleR_ = s(ct.redMultiplier * ct.alphaMultiplier);
    scaleG_ = s(ct.greenMultiplier * ct.alphaMultiplier);
    scaleB_ = s(ct.blueMultiplier * ct.alphaMultiplier);
    return;
  }
  kind_ = Kind::General;
  const double m[4] = {ct.redMultiplier, ct.greenMultiplier, ct.blueMultiplier, ct.alphaMultiplier};
  const double o[4] = {ct.redOffset, ct.greenOffset, ct.blueOffset, ct.alphaOffset};
  for (int i = 0; i < 4; ++i) {
    // A channel with a NaN in it comes out 0; beyond +-1e6 nothing changes.
    if (std::isnan(m[i]) || std::isnan(o[i])) {
      mul_[i] = off_[i] = 0;
      continue;
    }
    mul_[i] = float(std::clamp(m[i], -1e6, 1e6));
    off_[i] = float(std::clamp(o[i], -1e6, 1e6));
  }
}

uint32_t PixelColorTransform::apply(uint32_t p) const {
  switch (kind_) {
    case Kind::Identity:
      return p;
    case Kind::Scale: {
      if (scaleR_ == scaleA_ && scaleG_ == scaleA_ && scaleB_ == scaleA_) {
        uint32_t rb = ((p & 0x00FF00FFu) * scaleA_ + 0x00800080u) >> 8 & 0x00FF00FFu;
        uint32_t ag = (((p >> 8) & 0x00FF00FFu) * scaleA_ + 0x00800080u) & 0xFF00FF00u;
        return rb | ag;
      }
      uint32_t a = ((p >> 24) * scaleA_ + 128) >> 8;
      uint32_t r = (((p >> 16) & 255) * scaleR_ + 128) >> 8;
      uint32_t g = (((p >> 8) & 255) * scaleG_ + 128) >> 8;
      uint32_t b = ((p & 255) * scaleB_ + 128) >> 8;
      return px::pack(a, std::min(r, a), std::min(g, a), std::min(b, a));
    }
    case Kind::General:
      break;
  }
  // In premultiplied terms a channel's straight value c a / 255 becomes
  // (c m + o) a / 255 = p m + o a / 255, clamped to 0 .. a, and then
  // follows the new alpha. A transparent pixel has no colour of its own,
  // yet offsets may give it one.
  float a = float(p >> 24);
  float na = std::floor(std::min(std::max(a * mul_[3] + off_[3], 0.0f), 255.0f));
  if (na < 1) return 0;
  float k = a / 255.0f;
  float toNew = a > 0 ? na / a : 0;
  auto channel = [&](int shift, int i) -> uint32_t {
    float c;
    if (a > 0) {
      c = std::min(std::max(float((p >> shift) & 255) * mul_[i] + off_[i] * k, 0.0f), a) * toNew;
    } else {
      c = std::min(std::max(off_[i], 0.0f), 255.0f) * (na / 255.0f);
    }
    return std::min(uint32_t(c + 0.5f), uint32_t(na));
  };
  return px::pack(uint32_t(na), channel(16, 0), channel(8, 1), channel(0, 2));
}

void PixelColorTransform::apply(uint32_t* p, int count) const {
  if (kind_ == Kind::Identity) return;
  for (int i = 0; i < count; ++i) p[i] = apply(p[i]);
}

// --- Sampling ----------------------------------------------------------------

namespace {

constexpr double kFixedOne = 65536.0;
// Keeps fixed-point walks far from overflow: a row of at most kMaxSide steps
// from a start below 2^46 with steps below 2^40 stays under 2^53.
constexpr double kMaxStart = 70368744177664.0;  // 2^46
constexpr double kMaxStep = 1099511627776.0;    // 2^40

int64_t toFixed(double v, double limit) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v * kFixedOne, -limit, limit);
  return static_cast<int64_t>(std::floor(v));
}
// Steps are rounded rather than cut so their error does not build up one way.
int64_t stepToFixed(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::nearbyint(std::clamp(v * kFixedOne, -kMaxStep, kMaxStep)));
}

// Bilinear blend of four premultiplied texels, fx and fy of 256. The four
// weights sum to exactly 256, so no channel can spill into the next.
inline uint32_t bilerp(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
  uint32_t w11 = (fx * fy) >> 8, w01 = fx - w11, w10 = fy - w11, w00 = 256 - fx - fy + w11;
  uint64_t v = px::expand(p00) * w00 + px::expand(p01) * w01 + px::expand(p10) * w10 + px::expand(p11) * w11;
  return px::compact((v >> 8) & px::kLanes);
}

inline int64_t wrap(int64_t i, int64_t n) {
  int64_t r = i % n;
  return r < 0 ? r + n : r;
}

}  // namespace

SpanSampler::SpanSampler(const PixelBuffer& source, const Matrix& toSource, EdgeMode edge, bool smooth,
                         const ColorTransform& ct)
    : src_(source), m_(toSource), edge_(edge), smooth_(smooth), ct_(ct) {}

bool SpanSampler::span(int y, int& x0, int& x1) const {
  if (edge_ != EdgeMode::Transparent) return x1 > x0;
  double w = src_.width(), h = src_.height();
  // Beyond these the sample is certainly transparent; a pixel's slack on
  // each side keeps the bounds conservative.
  double lo = smooth_ ? -0.5 : 0.0;
  double uhi = smooth_ ? w + 0.5 : w, vhi = smooth_ ? h + 0.5 : h;
  double cy = y + 0.5;
  double lowX = x0, highX = x1;
  auto limit = [&](double k, double q, double hi) {
    // lo <= k * (x + 0.5) + q <= hi
    if (std::fabs(k) < 1e-12) {
      if (!(q >= lo && q <= hi)) highX = lowX;
      return;
    }
    double a = (lo - q) / k - 0.5, b = (hi - q) / k - 0.5;
    if (a > b) std::swap(a, b);
    if (!(a == a) || !(b == b)) {  // NaN
      highX = lowX;
      return;
    }
    lowX = std::max(lowX, std::floor(a) - 1);
    highX = std::min(highX, std::ceil(b) + 2);
  };
  limit(m_.a, m_.c * cy + m_.tx, uhi);
  limit(m_.b, m_.d * cy + m_.ty, vhi);
  if (!(highX > lowX)) return false;
  x0 = int(lowX);
  x1 = int(highX);
  return x1 > x0;
}

void SpanSampler::sample(int y, int x0, int from, int x1, uint32_t* out) const {
  int count = x1 - from;
  if (count <= 0) return;
  double cx = x0 + 0.5, cy = y + 0.5;
  double u = m_.a * cx + m_.c * cy + m_.tx;
  double v = m_.b * cx + m_.d * cy + m_.ty;
  if (edge_ == EdgeMode::Repeat && std::isfinite(u) && std::isfinite(v)) {
    // Bring the start near the origin so the fixed-point walk keeps its
    // precision far out on the plane.
    double w = src_.width(), h = src_.height();
    u -= std::floor(u / w) * w;
    v -= std::floor(v / h) * h;
  }
  if (smooth_)
    sampleSmooth(u, v, from - x0, count, out);
  else
    sampleNearest(u, v, from - x0, count, out);
  ct_.apply(out, count);
}

void SpanSampler::sampleNearest(double u, double v, int skip, int count, uint32_t* out) const {
  const int64_t w = src_.width(), h = src_.height();
  int64_t dU = stepToFixed(m_.a), dV = stepToFixed(m_.b);
  int64_t U = toFixed(u, kMaxStart) + skip * dU, V = toFixed(v, kMaxStart) + skip * dV;
  const uint32_t* base = src_.pixels();
  const int stride = src_.stride();
  for (int i = 0; i < count; ++i, U += dU, V += dV) {
    int64_t ix = U >> 16, iy = V >> 16;
    switch (edge_) {
      case EdgeMode::Transparent:
        if (ix < 0 || iy < 0 || ix >= w || iy >= h) {
          out[i] = 0;
          continue;
        }
        break;
      case EdgeMode::Repeat:
        ix = wrap(ix, w);
        iy = wrap(iy, h);
        break;
      case EdgeMode::Clamp:
        ix = std::clamp<int64_t>(ix, 0, w - 1);
        iy = std::clamp<int64_t>(iy, 0, h - 1);
        break;
    }
    out[i] = base[iy * stride + ix];
  }
}

namespace {
// Walks a row of bilinear samples over a source with nothing outside it,
// handing each to sink(i, sample); samples that are certainly transparent
// are skipped.
template <class Sink>
inline void walkSmoothTransparent(const PixelBuffer& src, int64_t U, int64_t V, int64_t dU, int64_t dV,
                                  int count, Sink&& sink) {
  const int64_t w = src.width(), h = src.height();
  const uint32_t* base = src.pixels();
  const int64_t stride = src.stride();
  for (int i = 0; i < count; ++i, U += dU, V += dV) {
    int64_t ix = U >> 16, iy = V >> 16;
    uint32_t fx = uint32_t(U >> 8) & 255u, fy = uint32_t(V >> 8) & 255u;
    if (uint64_t(ix) < uint64_t(w - 1) && uint64_t(iy) < uint64_t(h - 1)) {
      const uint32_t* p = base + iy * stride + ix;
      uint64_t top, bottom;
      std::memcpy(&top, p, 8);
      std::memcpy(&bottom, p + stride, 8);
      // Clear margins of sprites are common and cost nothing to skip.
      if ((top | bottom) == 0) continue;
      sink(i, px::bilerpRows(p, p + stride, fx, fy));
      continue;
    }
    if (ix < -1 || iy < -1 || ix >= w || iy >= h) continue;
    // On the border ring: the texels outside read as transparent.
    const bool c0 = ix >= 0, c1 = ix + 1 < w, r0 = iy >= 0, r1 = iy + 1 < h;
    const int64_t at = iy * stride + ix;  // may lie outside: only read where valid
    uint32_t p00 = r0 && c0 ? base[at] : 0u, p01 = r0 && c1 ? base[at + 1] : 0u;
    uint32_t p10 = r1 && c0 ? base[at + stride] : 0u, p11 = r1 && c1 ? base[at + stride + 1] : 0u;
    if ((p00 | p01 | p10 | p11) == 0) continue;
    sink(i, bilerp(p00, p01, p10, p11, fx, fy));
  }
}
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// Narrows [first, last] to the steps i where lo <= s0 + i ds <= hi.
void limitSteps(int64_t s0, int64_t ds, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
  if (ds == 0) {
    if (s0 < lo || s0 > hi) last = first - 1;
    return;
  }
  if (ds > 0) {
    first = std::max(first, ceilDiv(lo - s0, ds));
    last = std::min(last, floorDiv(hi - s0, ds));
  } else {
    first = std::max(first, ceilDiv(hi - s0, ds));
    last = std::min(last, floorDiv(lo - s0, ds));
  }
}

// How many steps from s, by ds, stay within [lo, hi] (0 when s is outside).
int64_t stepsWithin(int64_t s, int64_t ds, int64_t lo, int64_t hi) {
  if (s < lo || s > hi) return 0;
  if (ds > 0) return (hi - s) / ds + 1;
  if (ds < 0) return (s - lo) / -ds + 1;
  return INT64_MAX;
}

// Bilinear samples blended over out along a row. Where every 2x2 block lies
// inside the source (worked out once per row) the walk needs no checks and
// takes two pixels at a time; the ends go through the checked walk.
void drawSmoothRow(const PixelBuffer& src, int64_t U, int64_t V, int64_t dU, int64_t dV, int count,
                   uint32_t* out) {
  const int64_t w = src.width(), h = src.height();
  auto blendChecked = [&](int from, int to) {
    if (to <= from) return;
    walkSmoothTransparent(src, U + from * dU, V + from * dV, dU, dV, to - from,
                          [out, from](int k, uint32_t s) { out[from + k] = px::overVec(s, out[from + k]); });
  };
  // The steps whose 2x2 block touches the source at all ...
  int64_t touch0 = 0, touch1 = count - 1;
  limitSteps(U, dU, -65536, (w << 16) - 1, touch0, touch1);
  limitSteps(V, dV, -65536, (h << 16) - 1, touch0, touch1);
  if (touch1 < touch0) return;
  // ... and those whose block lies wholly inside it.
  int64_t first = touch0, last = touch1;
  if (w < 2 || h < 2) {
    last = first - 1;
  } else {
    limitSteps(U, dU, 0, ((w - 1) << 16) - 1, first, last);
    limitSteps(V, dV, 0, ((h - 1) << 16) - 1, first, last);
  }
  if (last < first) {
    blendChecked(int(touch0), int(touch1) + 1);
    return;
  }
  const int inner0 = int(first), inner1 = int(last) + 1;
  blendChecked(int(touch0), inner0);
  const uint32_t* base = src.pixels();
  const int64_t stride = src.stride();
  int64_t Ui = U + inner0 * dU, Vi = V + inner0 * dV;
  int i = inner0;
#if MORVANIS_PIXEL_PAIRS
  for (; i + 1 < inner1; i += 2, Ui += 2 * dU, Vi += 2 * dV) {
    int64_t U2 = Ui + dU, V2 = Vi + dV;
    const uint32_t* pa = base + (Vi >> 16) * stride + (Ui >> 16);
    const uint32_t* pb = base + (V2 >> 16) * stride + (U2 >> 16);
    px::bilerpOverPair(pa, pa + stride, uint32_t(Ui >> 8) & 255u, uint32_t(Vi >> 8) & 255u, pb, pb + stride,
                       uint32_t(U2 >> 8) & 255u, uint32_t(V2 >> 8) & 255u, out + i);
  }
#endif
  for (; i < inner1; ++i, Ui += dU, Vi += dV) {
    const uint32_t* p = base + (Vi >> 16) * stride + (Ui >> 16);
    out[i] = px::overVec(px::bilerpRows(p, p + stride, uint32_t(Ui >> 8) & 255u, uint32_t(Vi >> 8) & 255u), out[i]);
  }
  blendChecked(inner1, int(touch1) + 1);
}

}  // namespace

void SpanSampler::sampleSmooth(double u, double v, int skip, int count, uint32_t* out) const {
  const int64_t w = src_.width(), h = src_.height();
  int64_t dU = stepToFixed(m_.a), dV = stepToFixed(m_.b);
  // Texel centres sit at i + 0.5.
  int64_t U = toFixed(u - 0.5, kMaxStart) + skip * dU, V = toFixed(v - 0.5, kMaxStart) + skip * dV;
  const uint32_t* base = src_.pixels();
  const int64_t stride = src_.stride();
  switch (edge_) {
    case EdgeMode::Transparent:
      std::fill_n(out, count, 0u);
      walkSmoothTransparent(src_, U, V, dU, dV, count, [out](int i, uint32_t s) { out[i] = s; });
      return;
    case EdgeMode::Repeat: {
      const int64_t W = w << 16, H = h << 16;
      // Runs that stay clear of the tile's seams need no wrapping: each is
      // sampled unchecked, and only the pixel on a seam wraps its texels.
      int i = 0;
      while (i < count) {
        U = wrap(U, W), V = wrap(V, H);
        int64_t run = count - i;
        run = std::min(run, stepsWithin(U, dU, 0, W - 65536 - 1));
        run = std::min(run, stepsWithin(V, dV, 0, H - 65536 - 1));
        for (int64_t k = 0; k < run; ++k, ++i, U += dU, V += dV) {
          const uint32_t* p = base + (V >> 16) * stride + (U >> 16);
          out[i] = px::bilerpRows(p, p + stride, uint32_t(U >> 8) & 255u, uint32_t(V >> 8) & 255u);
        }
        if (i >= count) break;
        U = wrap(U, W), V = wrap(V, H);
        int64_t ix = U >> 16, iy = V >> 16;
        int64_t ix1 = ix + 1 == w ? 0 : ix + 1;
        const uint32_t* r0 = base + iy * stride;
        const uint32_t* r1 = iy + 1 == h ? base : r0 + stride;
        out[i] = bilerp(r0[ix], r0[ix1], r1[ix], r1[ix1], uint32_t(U >> 8) & 255u, uint32_t(V >> 8) & 255u);
        ++i, U += dU, V += dV;
      }
      return;
    }
    case EdgeMode::Clamp:
      for (int i = 0; i < count; ++i, U += dU, V += dV) {
        int64_t ix = U >> 16, iy = V >> 16;
        uint32_t fx = uint32_t(U >> 8) & 255u, fy = uint32_t(V >> 8) & 255u;
        int64_t x0 = std::clamp<int64_t>(ix, 0, w - 1), x1 = std::clamp<int64_t>(ix + 1, 0, w - 1);
        int64_t y0 = std::clamp<int64_t>(iy, 0, h - 1), y1 = std::clamp<int64_t>(iy + 1, 0, h - 1);
        const uint32_t* r0 = base + y0 * stride;
        const uint32_t* r1 = base + y1 * stride;
        out[i] = bilerp(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
      }
      return;
  }
}

// --- Drawing a buffer into a buffer ------------------------------------------

namespace {

bool isWhole(double v) { return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9; }

void blendRow(uint32_t* dst, const uint32_t* src, int count) {
  for (int i = 0; i < count; ++i) dst[i] = px::over(src[i], dst[i]);
}

// The row's span as a full redraw of the whole target walks it (x0..x1), and
// the part of it inside area (from..to): the walk starts where it always
// does, so a clipped redraw samples exactly the same texels.
bool clippedSpan(const SpanSampler& sampler, const PixelBuffer& target, const PixelRect& area, int y, int& x0,
                 int& x1, int& from, int& to) {
  x0 = 0, x1 = target.width();
  if (!sampler.span(y, x0, x1)) return false;
  from = std::max(x0, area.x), to = std::min(x1, area.right());
  return from < to;
}

}  // namespace

void drawBitmap(PixelBuffer& target, const PixelRect& area, const PixelBuffer& source,
                const Matrix& matrix, const ColorTransform& ct, bool smoothing) {
  Matrix toSource = matrix;
  if (!toSource.invert()) return;  // no area: nothing to draw
  std::vector<uint32_t> line(size_t(area.width));

  // A whole-pixel move needs no sampling.
  if (matrix.a == 1 && matrix.b == 0 && matrix.c == 0 && matrix.d == 1 && isWhole(matrix.tx) &&
      isWhole(matrix.ty)) {
    int dx = int(matrix.tx), dy = int(matrix.ty);
    PixelRect d = PixelRect{dx, dy, source.width(), source.height()}.intersection(area);
    if (d.isEmpty()) return;
    PixelColorTransform pct(ct);
    for (int y = d.y; y < d.bottom(); ++y) {
      const uint32_t* in = source.row(y - dy) + (d.x - dx);
      uint32_t* out = target.row(y) + d.x;
      if (pct.isIdentity() && !source.transparent()) {
        // Opaque pixels cover what lies below: source-over is a copy.
        std::copy_n(in, d.width, out);
      } else if (pct.isIdentity()) {
        blendRow(out, in, d.width);
      } else {
        std::copy_n(in, d.width, line.data());
        pct.apply(line.data(), d.width);
        blendRow(out, line.data(), d.width);
      }
    }
    return;
  }

  // Only the rows the picture reaches; smoothing blends half a texel beyond
  // its edge.
  Rect reach = matrix.transformRect(smoothing ? source.rect().inflated(0.5, 0.5) : source.rect());
  PixelRect rows = area.intersection(PixelRect::coveringCentres(reach.inflated(1, 1)));
  if (rows.isEmpty()) return;
  const int rowStart = rows.y, rowEnd = rows.bottom();
  SpanSampler sampler(source, toSource, EdgeMode::Transparent, smoothing, ct);
  if (smoothing && ct.isIdentity()) {
    // The common case of the game frame: sample and blend in one walk.
    const int64_t dU = stepToFixed(toSource.a), dV = stepToFixed(toSource.b);
    for (int y = rowStart; y < rowEnd; ++y) {
      int x0 = 0, x1 = 0, from = 0, to = 0;
      if (!clippedSpan(sampler, target, area, y, x0, x1, from, to)) continue;
      double cx = x0 + 0.5, cy = y + 0.5;
      int64_t U = toFixed(toSource.a * cx + toSource.c * cy + toSource.tx - 0.5, kMaxStart);
      int64_t V = toFixed(toSource.b * cx + toSource.d * cy + toSource.ty - 0.5, kMaxStart);
      U += (from - x0) * dU, V += (from - x0) * dV;
      drawSmoothRow(source, U, V, dU, dV, to - from, target.row(y) + from);
    }
    return;
  }
  for (int y = rowStart; y < rowEnd; ++y) {
    int x0 = 0, x1 = 0, from = 0, to = 0;
    if (!clippedSpan(sampler, target, area, y, x0, x1, from, to)) continue;
    sampler.sample(y, x0, from, to, line.data());
    blendRow(target.row(y) + from, line.data(), to - from);
  }
}

}  // namespace rt::detail
