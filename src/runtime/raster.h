// The anti-aliased vector rasteriser: fills and strokes of paths, with solid
// or bitmap paint, through a matrix into a pixel buffer.
//
// Coverage is the exact area of each pixel inside the shape, accumulated as
// signed area per cell, so polygons that share an edge within one fill meet
// without a seam. Everything is blended source-over.
#pragma once

#include <memory>
#include <optional>
#include <variant>

#include "runtime/geometry.h"
#include "runtime/path.h"
#include "runtime/pixel_buffer.h"

namespace rt {

struct SolidPaint {
  uint32_t color = 0;  // 0xRRGGBB
  double alpha = 1;    // 0..1
};

// A bitmap laid on the plane: matrix maps the bitmap's pixels into the
// path's own space (before the drawing matrix). Outside the bitmap it repeats
// or, with repeat off, continues its edge pixels.
struct BitmapPaint {
  std::shared_ptr<const PixelBuffer> bitmap;
  Matrix matrix;
  bool repeat = true;
  bool smooth = false;
};

using Paint = std::variant<SolidPaint, BitmapPaint>;

struct RasterParams {
  Matrix matrix;                  // path space to buffer pixels
  ColorTransform colorTransform;  // applied to the paint
  std::optional<Rect> clip;       // buffer pixels whose centres lie inside; none = all
};

void fillPath(PixelBuffer& target, const Path& path, FillRule rule, const Paint& paint,
              const RasterParams& params = {});

void strokePath(PixelBuffer& target, const Path& path, const StrokeStyle& style, const Paint& paint,
                const RasterParams& params = {});

}  // namespace rt
