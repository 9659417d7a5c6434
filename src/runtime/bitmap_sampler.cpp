#include "runtime/bitmap_sampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/pixel_ops.h"

namespace rt::detail {

// --- Colour transform on premultiplied pixels --------------------------------

PixelColorTransform::PixelColorTransform(const ColorTransform& ct) : ct_(ct) {
  if (ct.isIdentity()) return;
  auto unit = [](double m) { return m >= 0 && m <= 1; };
  if (ct.redOffset == 0 && ct.greenOffset == 0 && ct.blueOffset == 0 && ct.alphaOffset == 0 &&
      unit(ct.redMultiplier) && unit(ct.greenMultiplier) && unit(ct.blueMultiplier) &&
      unit(ct.alphaMultiplier)) {
    // Premultiplied, a channel scales by its multiplier times alpha's.
    kind_ = Kind::Scale;
    auto s = [](double f) { return uint32_t(std::lround(f * 256)); };
    scaleA_ = s(ct.alphaMultiplier);
    scaleR_ = s(ct.redMultiplier * ct.alphaMultiplier);
    scaleG_ = s(ct.greenMultiplier * ct.alphaMultiplier);
    scaleB_ = s(ct.blueMultiplier * ct.alphaMultiplier);
    return;
  }
  kind_ = Kind::General;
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
  // A transparent pixel has no colour to transform, yet offsets may give it one.
  return premultiply(ct_.apply(unpremultiply(p)));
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

inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t g = 256 - f;
  uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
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

void SpanSampler::sample(int y, int x0, int x1, uint32_t* out) const {
  int count = x1 - x0;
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
    sampleSmooth(u, v, count, out);
  else
    sampleNearest(u, v, count, out);
  ct_.apply(out, count);
}

void SpanSampler::sampleNearest(double u, double v, int count, uint32_t* out) const {
  const int64_t w = src_.width(), h = src_.height();
  int64_t U = toFixed(u, kMaxStart), V = toFixed(v, kMaxStart);
  int64_t dU = toFixed(m_.a, kMaxStep), dV = toFixed(m_.b, kMaxStep);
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

void SpanSampler::sampleSmooth(double u, double v, int count, uint32_t* out) const {
  const int64_t w = src_.width(), h = src_.height();
  // Texel centres sit at i + 0.5.
  int64_t U = toFixed(u - 0.5, kMaxStart), V = toFixed(v - 0.5, kMaxStart);
  int64_t dU = toFixed(m_.a, kMaxStep), dV = toFixed(m_.b, kMaxStep);
  const uint32_t* base = src_.pixels();
  const int64_t stride = src_.stride();
  for (int i = 0; i < count; ++i, U += dU, V += dV) {
    int64_t ix = U >> 16, iy = V >> 16;
    uint32_t fx = uint32_t(U >> 8) & 255u, fy = uint32_t(V >> 8) & 255u;
    if (uint64_t(ix) < uint64_t(w - 1) && uint64_t(iy) < uint64_t(h - 1)) {
      const uint32_t* p = base + iy * stride + ix;
      out[i] = lerp(lerp(p[0], p[1], fx), lerp(p[stride], p[stride + 1], fx), fy);
      continue;
    }
    int64_t x0 = ix, x1 = ix + 1, y0 = iy, y1 = iy + 1;
    uint32_t p00, p01, p10, p11;
    switch (edge_) {
      case EdgeMode::Transparent: {
        auto at = [&](int64_t x, int64_t y) -> uint32_t {
          return (x < 0 || y < 0 || x >= w || y >= h) ? 0u : base[y * stride + x];
        };
        p00 = at(x0, y0), p01 = at(x1, y0), p10 = at(x0, y1), p11 = at(x1, y1);
        break;
      }
      case EdgeMode::Repeat:
        x0 = wrap(x0, w), x1 = wrap(x1, w), y0 = wrap(y0, h), y1 = wrap(y1, h);
        p00 = base[y0 * stride + x0], p01 = base[y0 * stride + x1];
        p10 = base[y1 * stride + x0], p11 = base[y1 * stride + x1];
        break;
      default:  // Clamp
        x0 = std::clamp<int64_t>(x0, 0, w - 1), x1 = std::clamp<int64_t>(x1, 0, w - 1);
        y0 = std::clamp<int64_t>(y0, 0, h - 1), y1 = std::clamp<int64_t>(y1, 0, h - 1);
        p00 = base[y0 * stride + x0], p01 = base[y0 * stride + x1];
        p10 = base[y1 * stride + x0], p11 = base[y1 * stride + x1];
        break;
    }
    out[i] = lerp(lerp(p00, p01, fx), lerp(p10, p11, fx), fy);
  }
}

// --- Drawing a buffer into a buffer ------------------------------------------

namespace {

bool isWhole(double v) { return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9; }

void blendRow(uint32_t* dst, const uint32_t* src, int count) {
  for (int i = 0; i < count; ++i) dst[i] = px::over(src[i], dst[i]);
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
      if (pct.isIdentity()) {
        blendRow(out, in, d.width);
      } else {
        std::copy_n(in, d.width, line.data());
        pct.apply(line.data(), d.width);
        blendRow(out, line.data(), d.width);
      }
    }
    return;
  }

  SpanSampler sampler(source, toSource, EdgeMode::Transparent, smoothing, ct);
  for (int y = area.y; y < area.bottom(); ++y) {
    int x0 = area.x, x1 = area.right();
    if (!sampler.span(y, x0, x1)) continue;
    sampler.sample(y, x0, x1, line.data());
    blendRow(target.row(y) + x0, line.data(), x1 - x0);
  }
}

}  // namespace rt::detail
