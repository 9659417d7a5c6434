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
#include <vector>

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

// The coverage of one fill or stroke, kept to paint it again without the
// rasteriser. Coverage is always summed with the whole pixels of the
// matrix's translation split off, so it comes out the same at any whole-pixel
// offset: it stays valid while coverageFrame of the matrix stays the same.
struct Coverage {
  bool kept = false;            // false: too large to keep, or off the target
  std::vector<int32_t> spans;   // y, x0, x1 of each span, before the shift
  std::vector<uint8_t> values;  // the spans' coverage, one after the other
  size_t bytes() const { return spans.size() * sizeof(int32_t) + values.size(); }
};

// What coverage depends on in a matrix: scale, rotation and the fractions of
// a pixel of translation.
Matrix coverageFrame(const Matrix& m);

// With keep, the coverage is also written there.
void fillPath(PixelBuffer& target, const Path& path, FillRule rule, const Paint& paint,
              const RasterParams& params = {}, Coverage* keep = nullptr);

void strokePath(PixelBuffer& target, const Path& path, const StrokeStyle& style, const Paint& paint,
                const RasterParams& params = {}, Coverage* keep = nullptr);

// Paints kept coverage as the fill or stroke it came from paints through
// params, whose matrix has the coverageFrame of the one it was kept with.
void paintCoverage(PixelBuffer& target, const Coverage& coverage, const Paint& paint,
                   const RasterParams& params = {});

}  // namespace rt
