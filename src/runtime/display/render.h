// Rendering a display subtree into a pixel buffer. Objects draw their own
// content through a RenderContext; the renderer walks the tree, applies
// each object's transform, colour transform and alpha, draws objects with
// filters or a mask through an offscreen buffer, and skips invisible
// objects and masks.
#pragma once

#include <optional>

#include "runtime/display/bitmap.h"
#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"
#include "runtime/raster.h"

namespace rt {

class DisplayObject;
class Graphics;
class Stage;

struct RenderOptions {
  // Pixels of the target that may change; none = the whole target.
  std::optional<Rect> clip;
  // Bitmaps that ask for smoothing are smoothed (the stage's low quality turns it off).
  bool smoothing = true;
};

class RenderContext {
 public:
  RenderContext(PixelBuffer& target, const Matrix& matrix, const ColorTransform& ct, const RenderOptions& options)
      : target_(target), matrix_(matrix), ct_(ct), options_(options) {}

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
};

// Draws object and its descendants into target through matrix (the object's
// own coordinates to target pixels) and ct. The object's own position,
// scale, rotation, colour transform, alpha and visibility do not count; its
// filters, and everything of its descendants, do. Blends source-over.
void renderDisplayObject(const DisplayObject& object, PixelBuffer& target, const Matrix& matrix = {},
                         const ColorTransform& ct = {}, const RenderOptions& options = {});

// Clears the framebuffer to the stage colour and draws every visible child.
void renderStage(const Stage& stage, PixelBuffer& framebuffer);

}  // namespace rt
