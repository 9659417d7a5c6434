/*
 * Creates, reads, fills, copies and blends pixel buffers whose storage may be shared with clones.
 * Public colours are straight ARGB and are converted on the way in and out. Writing calls move the
 * version on first, clip to the bounds, and then reach the pixels through the non-const row() or
 * writable(), which settle packed or postponed content and detach shared storage. Calls that find
 * no pixels do nothing further.
 */
#include "runtime/pixel_buffer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "runtime/bitmap_sampler.h"
#include "runtime/error.h"
#include "runtime/memory.h"
#include "runtime/numbers.h"
#include "runtime/pixel_ops.h"

namespace rt {

uint32_t premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  uint32_t r = px::div255(((argb >> 16) & 255) * a);
  uint32_t g = px::div255(((argb >> 8) & 255) * a);
  uint32_t b = px::div255((argb & 255) * a);
  return px::pack(a, r, g, b);
}

uint32_t unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  // Adding a / 2 rounds to nearest: with alpha 128, a stored 64 gives (16320 + 64) / 128 = 128.
  // The clamp catches a channel larger than its alpha, which would otherwise spill into the
  // neighbouring one.
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return px::pack(a, un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255));
}

void toOpaqueRgbaBytes(const uint32_t* argb, uint32_t* rgba, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = argb[i];
    // Red and blue change places, green stays and alpha is forced: 0xFF112233 becomes 0xFF332211.
    rgba[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
}

PixelRect PixelRect::intersection(const PixelRect& o) const {
  int l = std::max(x, o.x), t = std::max(y, o.y);
  int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
  // Right and bottom edges are exclusive, so rectangles that merely touch do not overlap.
  if (r <= l || b <= t) return {};
  return {l, t, r - l, b - t};
}

namespace {
// Two of these still add up within an int, so right() and bottom() do not overflow on saturated
// fields.
constexpr int kFar = 1000000000;  // far outside any buffer
// Cuts to a whole number, saturating far outside any buffer.
int cutToInt(double v) { return std::isfinite(v) ? clampToInt(v, -kFar, kFar) : 0; }
int ceilToIntFar(double v) { return ceilToInt(v, -kFar, kFar); }
}  // namespace

PixelRect PixelRect::fromRect(const Rect& r) {
  return {cutToInt(r.x), cutToInt(r.y), cutToInt(r.width), cutToInt(r.height)};
}

PixelRect PixelRect::coveringCentres(const Rect& r) {
  // Pixel i is inside when left <= i + 0.5 < right.
  int l = ceilToIntFar(r.left() - 0.5), t = ceilToIntFar(r.top() - 0.5);
  // The same rounding on both sides makes the right edge exclusive: from 0.5 to 2.5 gives l = 0
  // and rr = 2, so pixels 0 and 1.
  int rr = ceilToIntFar(r.right() - 0.5), b = ceilToIntFar(r.bottom() - 0.5);
  if (rr <= l || b <= t) return {};
  return {l, t, rr - l, b - t};
}

uint64_t PixelBuffer::newId() {
  static std::atomic<uint64_t> next{1};
  // Relaxed order is enough, as only the number's uniqueness matters.
  return next.fetch_add(1, std::memory_order_relaxed);
}

bool PixelBuffer::validSize(int width, int height) {
  // Both limits apply: 8192 x 2048 is exactly kMaxPixels and passes, 8192 x 2049 does not.
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         int64_t(width) * int64_t(height) <= kMaxPixels;
}

PixelBuffer::PixelBuffer(int width, int height, bool transparent, uint32_t fillColor)
    : width_(width), height_(height), transparent_(transparent) {
  if (!validSize(width, height)) throw Error("invalid bitmap size");
  pixels_ = std::make_shared<Store>(std::vector<uint32_t>(size_t(width) * size_t(height), toStored(fillColor)),
                                    MemoryOwner::current());
}

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height, bool transparent,
                                                 uint32_t fillColor) {
  return std::make_shared<PixelBuffer>(width, height, transparent, fillColor);
}

uint32_t PixelBuffer::toStored(uint32_t argb) const {
  // The colour is not scaled by the given alpha: 0x00FF0000 is stored as 0xFFFF0000.
  if (!transparent_) return argb | 0xFF000000u;
  return premultiply(argb);
}

uint32_t PixelBuffer::getPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || !hasPixels()) return 0;
  return unpremultiply(row(y)[x]);
}

void PixelBuffer::setPixel(int x, int y, uint32_t argb) {
  // The version moves even if the pixel is outside, and row() moves it again, so a changed version
  // does not prove changed pixels and its step is not a count of writes.
  touch();
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || !hasPixels()) return;
  row(y)[x] = toStored(argb);
}

void PixelBuffer::fillRect(const Rect& r, uint32_t argb) { fillRect(PixelRect::fromRect(r), argb); }

void PixelBuffer::fillRect(const PixelRect& r, uint32_t argb) {
  touch();
  PixelRect c = r.intersection(bounds());
  if (c.isEmpty() || !hasPixels()) return;
  uint32_t v = toStored(argb);
  for (int y = c.y; y < c.bottom(); ++y) std::fill_n(row(y) + c.x, c.width, v);
}

void PixelBuffer::copyPixels(const PixelBuffer& source, const Rect& sourceRect, const Point& destPoint,
                             bool mergeAlpha) {
  touch();
  if (!hasPixels() || !source.hasPixels()) return;
  // Settles and detaches the storage before any row pointer is taken, so that row() in the loop
  // does not swap it between fetching in and out.
  writable();
  PixelRect s = PixelRect::fromRect(sourceRect).intersection(source.bounds());
  if (s.isEmpty()) return;
  // Where the clipped source lands, moved by the same amount it was clipped.
  PixelRect requested = PixelRect::fromRect(sourceRect);
  // A source rectangle starting at x = -3 is clipped to 0, so a destination of 20 becomes 23 and
  // the pixels keep their places.
  int dx = cutToInt(destPoint.x) + (s.x - requested.x);
  int dy = cutToInt(destPoint.y) + (s.y - requested.y);
  PixelRect d = PixelRect{dx, dy, s.width, s.height}.intersection(bounds());
  if (d.isEmpty()) return;
  // Clipping at the destination moves the source start in turn: dx = -4 gives d.x = 0 and skips
  // four source columns.
  int sx = s.x + (d.x - dx), sy = s.y + (d.y - dy);

  // Reading from the same buffer: walk rows in the order that never reads a
  // row already written, and move within a row with memmove semantics.
  bool same = &source == this;
  // When moving down, the last row goes first: rows 0 to 2 copied to 1 to 3 begin with 2 to 3.
  bool bottomUp = same && d.y > sy;
  std::vector<uint32_t> scratch;
  if (same) scratch.resize(size_t(d.width));
  for (int i = 0; i < d.height; ++i) {
    int k = bottomUp ? d.height - 1 - i : i;
    const uint32_t* in = source.row(sy + k) + sx;
    uint32_t* out = row(d.y + k) + d.x;
    if (same) {
      // The row is copied aside because memcpy forbids overlap and blending would read pixels it
      // had just changed.
      std::memcpy(scratch.data(), in, size_t(d.width) * 4);
      in = scratch.data();
    }
    // An opaque source covers fully, so blending it would equal replacing.
    if (!mergeAlpha || !source.transparent_) {
      if (transparent_ || !source.transparent_) {
        std::memcpy(out, in, size_t(d.width) * 4);
      } else {
        // Transparent pixels into an opaque buffer: alpha is dropped, the
        // straight colour stays.
        for (int x = 0; x < d.width; ++x) out[x] = unpremultiply(in[x]) | 0xFF000000u;
      }
    } else {
      for (int x = 0; x < d.width; ++x) out[x] = px::over(in[x], out[x]);
    }
  }
}

std::shared_ptr<PixelBuffer> PixelBuffer::clone() const {
  // The Blank constructor is private, out of make_shared's reach. The clone gets its own id and a
  // version starting at 0.
  std::shared_ptr<PixelBuffer> c(new PixelBuffer(Blank{}));
  c->width_ = width_;
  c->height_ = height_;
  c->transparent_ = transparent_;
  c->pixels_ = pixels_;
  c->packed_ = packed_;
  c->pending_ = pending_;
  return c;
}

void PixelBuffer::dispose() {
  touch();
  // Only this buffer's hold is released; clones keep the pixels they share.
  pixels_.reset();
  packed_.reset();
  pending_.clear();
  width_ = 0;
  height_ = 0;
}

void PixelBuffer::colorTransform(const Rect& r, const ColorTransform& ct) {
  touch();
  PixelRect c = PixelRect::fromRect(r).intersection(bounds());
  if (c.isEmpty() || !hasPixels() || ct.isIdentity()) return;
  detail::PixelColorTransform pct(ct);
  for (int y = c.y; y < c.bottom(); ++y) {
    uint32_t* p = row(y) + c.x;
    pct.apply(p, c.width);
    // The transform may change alpha, so an opaque buffer has it set back to 255.
    if (!transparent_)
      for (int x = 0; x < c.width; ++x) p[x] |= 0xFF000000u;
  }
}

void PixelBuffer::draw(const PixelBuffer& source, const Matrix& matrix, const ColorTransform& ct,
                       const std::optional<Rect>& clip, bool smoothing) {
  touch();
  if (!hasPixels() || !source.hasPixels()) return;
  if (&source == this) {
    // The snapshot shares the storage at first; the nested draw then detaches this buffer before
    // writing, which leaves the snapshot with the old pixels.
    auto snapshot = clone();
    draw(*snapshot, matrix, ct, clip, smoothing);
    return;
  }
  PixelRect area = bounds();
  if (clip) area = area.intersection(PixelRect::coveringCentres(*clip));
  if (area.isEmpty()) return;
  writable();
  detail::drawBitmap(*this, area, source, matrix, ct, smoothing);
}

}  // namespace rt
