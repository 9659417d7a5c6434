// Rendering a display subtree into a pixel buffer. Objects draw their own
// content through a RenderContext; the renderer walks the tree, applies
// each object's transform, colour transform and alpha, draws objects with
// filters or a mask through an offscreen buffer, and skips invisible
// objects and masks.
#pragma once

#include <optional>
#include <vector>

#include "runtime/display/bitmap.h"
#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"
#include "runtime/raster.h"

namespace rt {

class DisplayObject;
class Graphics;
class Stage;

// Lets a clipped redraw pass over objects that draw nowhere near the clip.
class RenderCull {
 public:
  virtual ~RenderCull() = default;
  // Whether what o draws itself (or its whole layer, with filters or a
  // mask) lies outside clip, in the top target's pixels.
  virtual bool skips(const DisplayObject& o, const PixelRect& clip) const = 0;
};

struct RenderOptions {
  // Pixels of the target that may change; none = the whole target.
  std::optional<Rect> clip;
  // Only with a clip, and only in the top target (not inside layers).
  const RenderCull* cull = nullptr;
  // Bitmaps that ask for smoothing are smoothed (the stage's low quality turns it off).
  bool smoothing = true;
  // Coverage and filtered layers may come from the render cache (off: all
  // is drawn afresh, to the same pixels). Only the stage, drawn frame after
  // frame, gains from it; a picture drawn once would only crowd it.
  bool caches = false;
};

class RenderContext {
 public:
  // cacheOwner: the render id of the drawing object, 0 for none.
  RenderContext(PixelBuffer& target, const Matrix& matrix, const ColorTransform& ct, const RenderOptions& options,
                uint64_t cacheOwner = 0)
      : target_(target), matrix_(matrix), ct_(ct), options_(options), cacheOwner_(cacheOwner) {}

  PixelBuffer& target() const { return target_; }
  // From the drawing object's coordinates to the target's pixels.
  const Matrix& matrix() const { return matrix_; }
  const ColorTransform& colorTransform() const { return ct_; }
  const RenderOptions& options() const { return options_; }

  void drawGraphics(const Graphics& g);
  void drawBitmap(const PixelBuffer& bitmap, bool smoothing, PixelSnapping snapping);

 private:
  PixelBuffer& target_;
  Matrix matrix_;
  ColorTransform ct_;
  const RenderOptions& options_;
  uint64_t cacheOwner_;
};

// Draws object and its descendants into target through matrix (the object's
// own coordinates to target pixels) and ct. The object's own position,
// scale, rotation, colour transform, alpha and visibility do not count; its
// filters, and everything of its descendants, do. Blends source-over.
void renderDisplayObject(const DisplayObject& object, PixelBuffer& target, const Matrix& matrix = {},
                         const ColorTransform& ct = {}, const RenderOptions& options = {});

// Clears the framebuffer to the stage colour and draws every visible child.
void renderStage(const Stage& stage, PixelBuffer& framebuffer, bool caches = true);
// The same, for the given rectangles only; the rest of the framebuffer keeps
// its pixels.
void renderStageRegions(const Stage& stage, PixelBuffer& framebuffer, const std::vector<PixelRect>& regions,
                        const RenderCull* cull = nullptr);
// Draws the stage's children over what target holds, only within clip.
void renderStageClipped(const Stage& stage, PixelBuffer& target, const PixelRect& clip, const RenderCull* cull);

// --- shared with the damage tracker, so both walk the tree alike ---
// Whether a child with that concatenated colour transform draws at all.
bool rendersChild(const DisplayObject& child, const ColorTransform& childCt);
// Whether o draws through an offscreen layer (filters, or a mask at that
// depth of masks inside masks).
bool drawsThroughLayer(const DisplayObject& o, int maskDepth);
// From the mask's coordinates to the target's, given the masked object's.
Matrix maskMatrix(const DisplayObject& object, const DisplayObject& mask, const Matrix& objectToTarget);
// Where the layer of o lies in a target of that size (empty: nothing drawn).
PixelRect layerRect(const DisplayObject& o, const Matrix& m, const PixelRect& target);
// Masks inside masks go this deep, no further (a mask may contain what it masks).
inline constexpr int kMaxMaskDepth = 8;

}  // namespace rt
