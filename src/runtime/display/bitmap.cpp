#include "runtime/display/bitmap.h"

#include "runtime/display/render.h"

namespace rt {

void Bitmap::addContentBounds(const Matrix& m, BoundsBox& box, bool) const {
  if (hasPixels()) box.add(data_->rect(), m);
}

bool Bitmap::hitsContent(const Point& local, bool) const { return hasPixels() && data_->rect().contains(local); }

void Bitmap::renderContent(RenderContext& ctx) const {
  if (hasPixels()) ctx.drawBitmap(*data_, smoothing_, snapping_);
}

}  // namespace rt
