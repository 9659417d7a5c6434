// A rectangle of 32-bit pixels: the picture type of the whole runtime (frame
// bitmaps, render targets, the framebuffer).
//
// The API speaks straight (not premultiplied) ARGB, 0xAARRGGBB. Inside, every
// pixel is stored premultiplied in the same channel order, so blending and
// filtering need no division; raw row access hands out that premultiplied
// form for the backend and the renderer. An opaque buffer keeps alpha at 255
// in every pixel whatever is written into it.
//
// Buffers are shared by many owners through std::shared_ptr. dispose() frees
// the pixels and leaves a valid empty (0 x 0) buffer: every operation on it
// is a no-op and reads give 0.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/geometry.h"

namespace rt {

// --- Pixel format helpers ---------------------------------------------------

// Straight ARGB to premultiplied ARGB, each channel rounded to nearest.
uint32_t premultiply(uint32_t argb);
// Premultiplied ARGB back to straight ARGB; fully transparent gives 0.
uint32_t unpremultiply(uint32_t premultiplied);

// A whole-pixel rectangle. Rect values handed to the integer operations are
// cut to whole numbers (fractions towards zero), as the platform does.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool isEmpty() const { return width <= 0 || height <= 0; }
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  // Empty (all zero) when the two do not overlap.
  PixelRect intersection(const PixelRect& o) const;
  static PixelRect fromRect(const Rect& r);  // cut each field to a whole number
  // The pixels whose centres lie inside r (used for clip rectangles).
  static PixelRect coveringCentres(const Rect& r);
  Rect toRect() const { return {double(x), double(y), double(width), double(height)}; }
  bool operator==(const PixelRect& o) const = default;
};

class PixelBuffer {
 public:
  // Sides beyond kMaxSide or more than kMaxPixels in all are refused with
  // rt::Error before anything is allocated.
  static constexpr int kMaxSide = 8192;
  static constexpr int64_t kMaxPixels = int64_t(1) << 24;

  // Throws rt::Error("invalid bitmap size") when a side is 0 or less or the
  // buffer would exceed the limits. fillColor is straight ARGB; an opaque
  // buffer takes its alpha as 255.
  PixelBuffer(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
  static std::shared_ptr<PixelBuffer> create(int width, int height, bool transparent = true,
                                             uint32_t fillColor = 0xFFFFFFFF);
  // Whether a buffer of this size may be made (no throw).
  static bool validSize(int width, int height);

  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;
  // A moved-from buffer is left empty, like a disposed one.
  PixelBuffer(PixelBuffer&& o) noexcept { *this = std::move(o); }
  PixelBuffer& operator=(PixelBuffer&& o) noexcept {
    if (this != &o) {
      width_ = o.width_, height_ = o.height_, transparent_ = o.transparent_;
      pixels_ = std::move(o.pixels_);
      o.pixels_.clear();
      o.width_ = o.height_ = 0;
      id_ = newId();
      o.touch();
    }
    return *this;
  }

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  bool isDisposed() const { return pixels_.empty(); }
  PixelRect bounds() const { return {0, 0, width_, height_}; }
  Rect rect() const { return {0, 0, double(width_), double(height_)}; }

  // Straight ARGB; 0 outside the buffer. Opaque buffers read alpha 255.
  uint32_t getPixel(int x, int y) const;
  // Straight ARGB; ignored outside the buffer.
  void setPixel(int x, int y, uint32_t argb);
  // Replaces (does not blend) every pixel of the rectangle.
  void fillRect(const Rect& r, uint32_t argb);
  void fillRect(const PixelRect& r, uint32_t argb);
  void fill(uint32_t argb) { fillRect(bounds(), argb); }

  // Copies the source rectangle to destPoint (cut to whole pixels). Without
  // mergeAlpha the pixels are replaced; with it they are blended source-over.
  // Source and destination may be the same buffer, overlapping or not.
  void copyPixels(const PixelBuffer& source, const Rect& sourceRect, const Point& destPoint,
                  bool mergeAlpha = false);

  std::shared_ptr<PixelBuffer> clone() const;
  void dispose();

  // Applies the colour transform to every pixel of the rectangle, in place.
  void colorTransform(const Rect& r, const ColorTransform& ct);

  // Draws source through matrix (source pixels to this buffer's pixels),
  // colour transformed, blended source-over, limited to the pixels whose
  // centres lie in clip (in this buffer's pixels; none = whole buffer).
  // smoothing samples bilinearly, else nearest pixel. Drawing a buffer into
  // itself draws from a snapshot.
  void draw(const PixelBuffer& source, const Matrix& matrix = {}, const ColorTransform& ct = {},
            const std::optional<Rect>& clip = std::nullopt, bool smoothing = false);

  // Raw premultiplied rows, width() pixels each, stride() pixels apart.
  // Null when disposed. After writing raw pixels into an opaque buffer the
  // writer keeps alpha at 255 itself.
  uint32_t* pixels() {
    touch();
    return pixels_.empty() ? nullptr : pixels_.data();
  }
  const uint32_t* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
  uint32_t* row(int y) {
    touch();
    return pixels_.data() + size_t(y) * size_t(width_);
  }
  const uint32_t* row(int y) const { return pixels_.data() + size_t(y) * size_t(width_); }
  int stride() const { return width_; }

  // Every write to the pixels (raw access included) moves the version on, so
  // a retained frame knows which pictures changed. Ids are never reused.
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }

 private:
  uint32_t toStored(uint32_t argb) const;
  static uint64_t newId();
  void touch() { ++version_; }

  int width_ = 0;
  int height_ = 0;
  bool transparent_ = true;
  std::vector<uint32_t> pixels_;
  uint64_t id_ = newId();
  uint64_t version_ = 0;
};

using PixelBufferPtr = std::shared_ptr<PixelBuffer>;

}  // namespace rt
