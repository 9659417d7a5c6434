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
#include <functional>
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
// A row of an opaque frame as a canvas's image takes it: each 0xAARRGGBB
// word becomes the bytes R, G, B, 255 in memory (a little-endian
// 0xFFBBGGRR). Built for speed with the pixel loops, as it runs on every
// changed pixel of every frame in the browser.
void toOpaqueRgbaBytes(const uint32_t* argb, uint32_t* rgba, size_t count);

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
      packed_ = std::move(o.packed_);
      pending_ = std::move(o.pending_);
      o.pixels_.reset();
      o.packed_.reset();
      o.pending_.clear();
      o.width_ = o.height_ = 0;
      id_ = newId();
      o.touch();
    }
    return *this;
  }

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  bool isDisposed() const { return !hasPixels(); }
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

  // The clone shares these pixels until either is written, then the
  // written one takes a copy of its own.
  std::shared_ptr<PixelBuffer> clone() const;
  void dispose();
  // Whether the two hold the very same pixels (a clone not yet written).
  bool sharesPixelsWith(const PixelBuffer& o) const {
    return pixels_ && pixels_ == o.pixels_ && pending_.empty() && o.pending_.empty();
  }

  // A write made when the pixels are first read or written, not now: a
  // clone whose write is put off holds no pixels of its own until it is
  // drawn. The write must keep the size and depend on nothing but the
  // pixels; writes put off run in order, and a clone takes them along.
  using Write = std::function<void(PixelBuffer&)>;
  void writeWhenUsed(Write write);
  bool hasWritesPutOff() const { return !pending_.empty(); }

  // Keeps the pixels in a packed form (runs of equal pixels) for a picture
  // that is seldom shown: the pixels are unpacked when next read or
  // written. A write drops the packed form.
  void pack();
  // Back to the packed form alone, if it has one and no write came since
  // (a packed picture that stopped showing); otherwise nothing.
  void releaseUnpacked();
  bool isPacked() const { return packed_ != nullptr; }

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
    return writable();
  }
  const uint32_t* pixels() const {
    if (needsSettling()) settle();
    return pixels_ ? pixels_->data.data() : nullptr;
  }
  uint32_t* row(int y) {
    touch();
    uint32_t* p = writable();
    return p ? p + size_t(y) * size_t(width_) : nullptr;
  }
  const uint32_t* row(int y) const {
    if (needsSettling()) settle();
    return pixels_ ? pixels_->data.data() + size_t(y) * size_t(width_) : nullptr;
  }
  int stride() const { return width_; }

  // Every write to the pixels (raw access included) moves the version on, so
  // a retained frame knows which pictures changed. Ids are never reused.
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }

 private:
  struct Blank {};
  explicit PixelBuffer(Blank) {}  // for clone()

  // The pixels themselves, shared by a buffer and its clones; each store
  // counts its bytes under the owner that stood when it was made.
  struct Store {
    Store(std::vector<uint32_t> pixels, const char* owner);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    std::vector<uint32_t> data;
    const char* owner;
  };

  uint32_t toStored(uint32_t argb) const;
  static uint64_t newId();
  void touch() { ++version_; }
  // The pixels for writing: a copy of its own first when they are shared.
  uint32_t* writable() {
    if (needsSettling()) settle();
    if (!pixels_) return nullptr;
    packed_.reset();
    if (pixels_.use_count() > 1) unshare();
    return pixels_->data.data();
  }
  void unshare();
  bool hasPixels() const { return pixels_ || packed_; }
  bool needsSettling() const { return !pending_.empty() || (!pixels_ && packed_); }
  // Unpacks the pixels and runs the writes put off. They are what they
  // were meant to be all along, so the version stays. (Every buffer lives
  // on the heap and none is made const, so a read may do this.)
  void settle() const;

  int width_ = 0;
  int height_ = 0;
  bool transparent_ = true;
  std::shared_ptr<Store> pixels_;
  // Runs: a word with the top bit set and a count, then the pixel repeated;
  // a word with a count, then that many pixels as they are.
  struct Packed {
    Packed(std::vector<uint32_t> runs, const char* owner);
    ~Packed();
    Packed(const Packed&) = delete;
    Packed& operator=(const Packed&) = delete;
    std::vector<uint32_t> runs;
    const char* owner;
  };
  std::shared_ptr<const Packed> packed_;
  struct PendingWrite {
    Write write;
    const char* owner;  // who put it off: its copy counts there
  };
  mutable std::vector<PendingWrite> pending_;
  uint64_t id_ = newId();
  uint64_t version_ = 0;
};

using PixelBufferPtr = std::shared_ptr<PixelBuffer>;

}  // namespace rt
