/*
 * Applies filters to pixel buffers and works out how far their effects spread. The clipped source
 * is copied into a Work, run() chooses the effect by the filter's type, and the result replaces
 * the destination pixels without blending. Shadows, glows and bevels build on a blurred alpha
 * plane, while a plain blur treats the four channels one by one. A Work does not grow, so a caller
 * who wants the whole spread must leave room first, using filterMargins(). The margins use the
 * same blur and offset helpers as the effects and must stay in step with them.
 */
#include "runtime/filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/color_adjust.h"
#include "runtime/numbers.h"
#include "runtime/pixel_ops.h"

namespace rt {

namespace {

// --- Parameter ranges --------------------------------------------------------

double clampOr(double v, double lo, double hi, double fallback = 0) {
  // std::clamp would let NaN through, and the later conversions to integers need a real number.
  // Infinities end at the nearer bound.
  if (std::isnan(v)) return fallback;
  return std::clamp(v, lo, hi);
}
// Margins and drawing both limit their input through these helpers, so an oversized blur is cut to
// the same value in each.
double blurSize(double b) { return clampOr(b, 0, 255); }
int passes(int q) { return std::clamp(q, 0, 15); }
double strengthOf(double s) { return clampOr(s, 0, 255); }
double unitOf(double a) { return clampOr(a, 0, 1); }

// One box pass of width w covers ri whole pixels either side of the centre
// and a fraction f of the next one.
struct Box {
  int ri = 0;
  uint32_t edge = 0;  // weight of the outermost pixels, of 256
  bool active = false;
  // Width 4 gives r = 1.5, so ri = 1 and edge = 128: three whole pixels and two halves. Widths up
  // to 1, and NaN, leave the box inactive, and blurPlane() skips it.
  explicit Box(double width) {
    if (!(width > 1)) return;
    double r = (width - 1) / 2;
    ri = floorToInt(r, 0, 1 << 20);
    edge = static_cast<uint32_t>(roundToInt((r - ri) * 256, 0, 256));
    // A fraction such as 0.999 rounds to a full 256; it is carried into ri so that edge stays
    // below 256.
    if (edge == 256) ++ri, edge = 0;
    active = true;
  }
  // Pixels that one pass spreads to each side, counting a partly weighted one as whole: 2 for
  // width 4.
  int reach() const { return active ? ri + (edge > 0 ? 1 : 0) : 0; }
};

// Each pass spreads the result of the one before, so reaches add up: blur 4 at quality 3 reaches 6
// pixels. Quality 0 gives 0, matching the early return in blurPlane().
int blurReach(double blur, int quality) { return Box(blurSize(blur)).reach() * passes(quality); }

// (x, y) offset of a shadow or bevel, whole pixels.
void offsetOf(double distance, double angleDegrees, int& dx, int& dy) {
  // The limits keep the rounded offsets well inside int. Distance 4 at 45 degrees is 2.83 each way
  // and becomes (3, 3).
  double d = clampOr(distance, -1e5, 1e5);
  double a = clampOr(angleDegrees, -1e9, 1e9) * std::numbers::pi / 180;
  dx = int(roundHalfUp(d * std::cos(a)));
  dy = int(roundHalfUp(d * std::sin(a)));
}

// --- Box blur on 8-bit planes ------------------------------------------------

// Scratch space of one blur, kept across its passes.
struct BlurScratch {
  std::vector<uint8_t> copy, zeros, turned;
  std::vector<uint32_t> sums;
};

// One output row of a column pass; the window sums then slide down a row.
void boxRow(uint8_t* __restrict out, uint32_t* __restrict sums, const uint8_t* __restrict above,
            const uint8_t* __restrict below, const uint8_t* __restrict leaving, int w, uint32_t edge,
            uint32_t half, float inv) {
  for (int x = 0; x < w; ++x) {
    // Whole pixels weigh 256 and the two outermost ones weigh edge; half makes the later cut to an
    // integer round to nearest. With blur sizes capped at 255 the total stays under 2^24, so a
    // float holds it exactly.
    uint32_t total = sums[x] * 256 + (uint32_t(above[x]) + below[x]) * edge + half;
    // Multiplying by the inverse stands in for a division per pixel, and the cap absorbs float
    // error just above 255.
    out[x] = uint8_t(std::min(float(total) * inv, 255.0f));
    // The row after the window enters and its first row leaves. A negative difference wraps in
    // unsigned arithmetic and still gives the right sum.
    sums[x] += uint32_t(below[x]) - leaving[x];
  }
}

// One box pass down every column at once, walking rows in memory order so
// the inner loops run over contiguous bytes (and vectorise). Outside the
// plane reads as 0.
void boxColumns(uint8_t* plane, int w, int h, const Box& box, BlurScratch& s) {
  const int ri = box.ri;
  // Sum of all the weights in the window: for width 4, 3 * 256 + 2 * 128 = 1024, or 4 * 256.
  const uint32_t div = (2 * uint32_t(ri) + 1) * 256 + 2 * box.edge;
  const float inv = 1.0f / float(div);
  const uint32_t edge = box.edge;
  // Rows are read from this copy because the plane is overwritten while rows above the current one
  // are still needed.
  s.copy.assign(plane, plane + size_t(w) * size_t(h));
  s.zeros.assign(size_t(w), 0);
  auto row = [&](int y) -> const uint8_t* {
    return y >= 0 && y < h ? s.copy.data() + size_t(y) * size_t(w) : s.zeros.data();
  };
  s.sums.assign(size_t(w), 0);
  uint32_t* sums = s.sums.data();
  // Fills the window for row 0, which spans rows -ri to ri; those above the plane count as 0.
  for (int y = 0; y <= ri && y < h; ++y) {
    const uint8_t* r = row(y);
    for (int x = 0; x < w; ++x) sums[x] += r[x];
  }
  for (int y = 0; y < h; ++y)
    boxRow(plane + size_t(y) * size_t(w), sums, row(y - ri - 1), row(y + ri + 1), row(y - ri), w, edge,
           div / 2, inv);
}

// out (h wide, w high) = in (w wide, h high) turned about its diagonal.
void transpose(const uint8_t* in, int w, int h, uint8_t* out) {
  // Working in 16 by 16 blocks keeps reads and writes near each other in memory, where a plain
  // loop would jump a whole row on each write.
  constexpr int kBlock = 16;
  for (int y0 = 0; y0 < h; y0 += kBlock)
    for (int x0 = 0; x0 < w; x0 += kBlock)
      for (int y = y0; y < std::min(h, y0 + kBlock); ++y)
        for (int x = x0; x < std::min(w, x0 + kBlock); ++x) out[size_t(x) * size_t(h) + size_t(y)] = in[size_t(y) * size_t(w) + size_t(x)];
}

// Each pass blurs across (on the plane turned on its side) and then down.
void blurPlane(uint8_t* plane, int w, int h, double blurX, double blurY, int quality) {
  Box bx(blurSize(blurX)), by(blurSize(blurY));
  int n = passes(quality);
  if (n == 0) return;
  BlurScratch s;
  s.turned.resize(size_t(w) * size_t(h));
  for (int q = 0; q < n; ++q) {
    if (bx.active) {
      // Columns of the turned plane are rows of the original, so one column routine serves both
      // directions. Width and height therefore swap in these calls.
      transpose(plane, w, h, s.turned.data());
      boxColumns(s.turned.data(), h, w, bx, s);
      transpose(s.turned.data(), h, w, plane);
    }
    if (by.active) boxColumns(plane, w, h, by, s);
  }
}

// --- Working copy of the source rectangle ------------------------------------

struct Work {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // premultiplied source pixels
  uint8_t alphaAt(int x, int y) const {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : uint8_t(px[size_t(y) * size_t(w) + size_t(x)] >> 24);
  }
};

// Reading at x - dx moves the shape by +dx. Parts moved past the border are lost, and clear pixels
// come in from the other side.
std::vector<uint8_t> alphaPlane(const Work& s, int dx = 0, int dy = 0) {
  std::vector<uint8_t> a(size_t(s.w) * size_t(s.h));
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) a[size_t(y) * size_t(s.w) + size_t(x)] = s.alphaAt(x - dx, y - dy);
  return a;
}

uint8_t strengthen(uint32_t v, double strength) {
  // Rounds to nearest and saturates: 100 at strength 1.5 gives 150, while 200 at strength 2 stops
  // at 255.
  double s = v * strength;
  return uint8_t(s >= 255 ? 255 : s + 0.5);
}

// Premultiplied colour rgb at alpha a255 * alpha.
uint32_t tint(uint32_t rgb, uint32_t a255, double alpha) {
  uint32_t a = uint32_t(a255 * alpha + 0.5);
  if (a == 0) return 0;
  return premultiply((std::min<uint32_t>(a, 255) << 24) | (rgb & 0xFFFFFFu));
}

// Source atop: effect e painted only where the source is.
uint32_t atop(uint32_t e, uint32_t src) {
  // The result keeps the source's alpha, so the outline does not change. Each channel is capped at
  // that alpha because two rounded terms could add up to more, which a premultiplied pixel must
  // not hold.
  uint32_t a = src >> 24;
  if (a == 0) return 0;
  uint32_t ek = 255 - (e >> 24);
  auto ch = [&](int shift) {
    return std::min(a, px::div255(((e >> shift) & 255) * a) + px::div255(((src >> shift) & 255) * ek));
  };
  return px::pack(a, ch(16), ch(8), ch(0));
}

// --- The filters --------------------------------------------------------------

void blur(const BlurFilter& f, Work& s) {
  std::vector<uint8_t> plane(size_t(s.w) * size_t(s.h));
  // Alpha is blurred like the colours. As the pixels are premultiplied, clear ones add no colour
  // of their own to the edges.
  for (int shift = 0; shift < 32; shift += 8) {
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = uint8_t(s.px[i] >> shift);
    blurPlane(plane.data(), s.w, s.h, f.blurX, f.blurY, f.quality);
    uint32_t mask = ~(0xFFu << shift);
    for (size_t i = 0; i < plane.size(); ++i) s.px[i] = (s.px[i] & mask) | (uint32_t(plane[i]) << shift);
  }
}

// Shadows and glows: the source's alpha, moved, blurred and strengthened,
// in one colour, under the source (outer) or atop it (inner).
void shadow(Work& s, int dx, int dy, uint32_t color, double alpha, double blurX, double blurY,
            double strength, int quality, bool inner, bool knockout, bool hideObject) {
  // The alpha is taken before any pixel is written, so the loop below can overwrite s.px in place.
  std::vector<uint8_t> a = alphaPlane(s, dx, dy);
  blurPlane(a.data(), s.w, s.h, blurX, blurY, quality);
  alpha = unitOf(alpha);
  strength = strengthOf(strength);
  for (size_t i = 0; i < a.size(); ++i) {
    uint32_t src = s.px[i];
    uint32_t sa = src >> 24;
    if (inner) {
      // An inner shadow comes from the inverse of the blurred shape: deep inside, 255 gives no
      // effect, and near an edge 128 gives 127 before strength.
      uint32_t e = tint(color, strengthen(255 - a[i], strength), alpha);
      if (knockout || hideObject)
        s.px[i] = px::scale255(e, sa);
      else
        s.px[i] = atop(e, src);
    } else {
      uint32_t e = tint(color, strengthen(a[i], strength), alpha);
      // Knockout cuts the source's shape out of the effect, while hideObject leaves the effect
      // whole and just omits the source.
      if (knockout)
        s.px[i] = px::scale255(e, 255 - sa);
      else if (hideObject)
        s.px[i] = e;
      else
        s.px[i] = px::over(src, e);
    }
  }
}

void bevel(const BevelFilter& f, Work& s) {
  int dx, dy;
  offsetOf(f.distance, f.angle, dx, dy);
  // The plane is blurred unmoved and then read twice, once on either side of each pixel along the
  // offset.
  std::vector<uint8_t> a = alphaPlane(s);
  blurPlane(a.data(), s.w, s.h, f.blurX, f.blurY, f.quality);
  auto at = [&](int x, int y) -> int {
    return (x < 0 || y < 0 || x >= s.w || y >= s.h) ? 0 : a[size_t(y) * size_t(s.w) + size_t(x)];
  };
  double strength = strengthOf(f.strength);
  double ha = unitOf(f.highlightAlpha), sha = unitOf(f.shadowAlpha);
  std::vector<uint32_t> out(s.px.size());
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      size_t i = size_t(y) * size_t(s.w) + size_t(x);
      // The side facing the light sees more of the shape behind it.
      int v = at(x - dx, y - dy) - at(x + dx, y + dy);
      // With offset (3, 3), a top-left edge has clear space behind it and shape ahead, so v is
      // negative and it takes the highlight; the bottom-right edge takes the shadow. Where both
      // readings match, the strength is 0 and the pixel is clear.
      uint32_t b = v > 0 ? tint(f.shadowColor, strengthen(uint32_t(v), strength), sha)
                         : tint(f.highlightColor, strengthen(uint32_t(-v), strength), ha);
      uint32_t src = s.px[i], sa = src >> 24;
      switch (f.type) {
        case BevelType::Inner:
          out[i] = f.knockout ? px::scale255(b, sa) : atop(b, src);
          break;
        case BevelType::Outer:
          out[i] = f.knockout ? px::scale255(b, 255 - sa) : px::over(src, b);
          break;
        case BevelType::Full:
          out[i] = f.knockout ? b : px::over(b, src);
          break;
      }
    }
  s.px.swap(out);
}

void colorMatrix(const ColorMatrixFilter& f, Work& s) {
  if (f.matrix == kIdentityColorMatrix) return;
  // Art is mostly flat fills and clear space, so few pixel values repeat
  // many times: each value's result is worked out once and looked up after.
  constexpr int kSlotBits = 10;
  std::array<uint32_t, size_t(1) << kSlotBits> in, out;
  const auto result = [&](uint32_t p) { return premultiply(applyColorMatrix(f.matrix, unpremultiply(p))); };
  in.fill(0);
  // Slots start out holding the true answer for pixel 0, so an untouched slot cannot return a
  // wrong colour.
  out.fill(result(0));
  for (uint32_t& p : s.px) {
    // The top 10 bits of the wrapped product pick one of 1024 slots. Values that share a slot push
    // each other out, which costs a recalculation but not correctness.
    const size_t slot = (p * 2654435761u) >> (32 - kSlotBits);
    if (in[slot] != p) {
      in[slot] = p;
      out[slot] = result(p);
    }
    p = out[slot];
  }
}

void run(const Filter& filter, Work& s) {
  // The last branch takes any type not named before it. A new filter type needs its own branch
  // here and in filterMargins(), where the fallback is no margin.
  std::visit(
      [&](const auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, BlurFilter>) {
          blur(f, s);
        } else if constexpr (std::is_same_v<T, DropShadowFilter>) {
          int dx, dy;
          offsetOf(f.distance, f.angle, dx, dy);
          shadow(s, dx, dy, f.color, f.alpha, f.blurX, f.blurY, f.strength, f.quality, f.inner,
                 f.knockout, f.hideObject);
        } else if constexpr (std::is_same_v<T, GlowFilter>) {
          shadow(s, 0, 0, f.color, f.alpha, f.blurX, f.blurY, f.strength, f.quality, f.inner,
                 f.knockout, false);
        } else if constexpr (std::is_same_v<T, BevelFilter>) {
          bevel(f, s);
        } else {
          colorMatrix(f, s);
        }
      },
      filter);
}

FilterMargins offsetMargins(int reachX, int reachY, int dx, int dy) {
  // The offset widens the side it points to and the other keeps the full blur reach: reach 6 with
  // dx = 3 gives 6 on the left and 9 on the right.
  return {reachX + std::max(0, -dx), reachY + std::max(0, -dy), reachX + std::max(0, dx),
          reachY + std::max(0, dy)};
}

}  // namespace

FilterMargins filterMargins(const Filter& filter) {
  return std::visit(
      [](const auto& f) -> FilterMargins {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, BlurFilter>) {
          int rx = blurReach(f.blurX, f.quality), ry = blurReach(f.blurY, f.quality);
          return {rx, ry, rx, ry};
        } else if constexpr (std::is_same_v<T, DropShadowFilter>) {
          // Inner effects are confined to the source's own pixels, so they need no room.
          if (f.inner) return {};
          int dx, dy;
          offsetOf(f.distance, f.angle, dx, dy);
          return offsetMargins(blurReach(f.blurX, f.quality), blurReach(f.blurY, f.quality), dx, dy);
        } else if constexpr (std::is_same_v<T, GlowFilter>) {
          if (f.inner) return {};
          int rx = blurReach(f.blurX, f.quality), ry = blurReach(f.blurY, f.quality);
          return {rx, ry, rx, ry};
        } else if constexpr (std::is_same_v<T, BevelFilter>) {
          if (f.type == BevelType::Inner) return {};
          int dx, dy;
          offsetOf(f.distance, f.angle, dx, dy);
          // Light and shadow fall both ways.
          int rx = blurReach(f.blurX, f.quality) + std::abs(dx);
          int ry = blurReach(f.blurY, f.quality) + std::abs(dy);
          return {rx, ry, rx, ry};
        } else {
          return {};
        }
      },
      filter);
}

FilterMargins filterMargins(const FilterList& filters) {
  FilterMargins total;
  for (const Filter& f : filters) {
    FilterMargins m = filterMargins(f);
    // Margins add up because each filter works on the already spread result of the one before.
    total.left += m.left, total.top += m.top, total.right += m.right, total.bottom += m.bottom;
  }
  return total;
}

namespace {
Rect grow(const Rect& r, const FilterMargins& m) {
  return Rect::fromEdges(r.left() - m.left, r.top() - m.top, r.right() + m.right, r.bottom() + m.bottom);
}
}  // namespace

Rect filterBounds(const Filter& filter, const Rect& content) { return grow(content, filterMargins(filter)); }
Rect filterBounds(const FilterList& filters, const Rect& content) {
  return grow(content, filterMargins(filters));
}

void applyFilter(const Filter& filter, const PixelBuffer& source, const Rect& sourceRect, PixelBuffer& dest,
                 const Point& destPoint) {
  // Does nothing for disposed buffers or a rectangle outside the source. The pixels are copied out
  // before anything is written, so source and dest may be the same buffer.
  if (source.isDisposed() || dest.isDisposed()) return;
  PixelRect requested = PixelRect::fromRect(sourceRect);
  PixelRect sr = requested.intersection(source.bounds());
  if (sr.isEmpty()) return;
  Work s;
  s.w = sr.width;
  s.h = sr.height;
  s.px.resize(size_t(s.w) * size_t(s.h));
  for (int y = 0; y < s.h; ++y) {
    const uint32_t* in = source.row(sr.y + y) + sr.x;
    std::copy_n(in, s.w, s.px.begin() + ptrdiff_t(y) * s.w);
  }
  run(filter, s);
  // destPoint places the corner of the requested rectangle, not of the clipped one: a request from
  // x = -5 loses 5 columns, so with destPoint.x = 10 the result starts at 15.
  int ox = clampToInt(destPoint.x, -1000000000, 1000000000) + (sr.x - requested.x);
  int oy = clampToInt(destPoint.y, -1000000000, 1000000000) + (sr.y - requested.y);
  // A NaN coordinate counts as 0.
  if (std::isnan(destPoint.x)) ox = sr.x - requested.x;
  if (std::isnan(destPoint.y)) oy = sr.y - requested.y;
  PixelRect d = PixelRect{ox, oy, s.w, s.h}.intersection(dest.bounds());
  for (int y = d.y; y < d.bottom(); ++y) {
    uint32_t* out = dest.row(y);
    const uint32_t* in = s.px.data() + size_t(y - oy) * size_t(s.w) + size_t(d.x - ox);
    if (dest.transparent()) {
      std::copy_n(in, d.width, out + d.x);
    } else {
      // An opaque destination stores the straight colour at full alpha: half-covered red
      // 0x80800000 becomes 0xFFFF0000.
      for (int x = 0; x < d.width; ++x) out[d.x + x] = unpremultiply(in[x]) | 0xFF000000u;
    }
  }
}

void applyFilter(const Filter& filter, PixelBuffer& buffer) {
  applyFilter(filter, buffer, buffer.rect(), buffer, {0, 0});
}

void applyFilters(const FilterList& filters, PixelBuffer& buffer) {
  // Each filter takes the previous one's output, so the order of the list matters. Anything
  // spreading past the buffer's edges is cut off at each step.
  for (const Filter& f : filters) applyFilter(f, buffer);
}

}  // namespace rt
