/*
 * Shows a shared pixel buffer as display content; hasPixels() guards each use of it, so with a
 * missing or disposed buffer the bitmap adds no bounds, takes no hits, draws nothing and stamps
 * itself as empty.
 */
#include "runtime/display/bitmap.h"

#include "runtime/display/render.h"
#include "runtime/display/render_stamp.h"

namespace rt {

void Bitmap::addContentBounds(const Matrix& m, BoundsBox& box, bool) const {
  if (hasPixels()) box.add(data_->rect(), m);
}

bool Bitmap::hitsContent(const Point& local, bool) const { return hasPixels() && data_->rect().contains(local); }

void Bitmap::renderContent(RenderContext& ctx) const {
  if (hasPixels()) ctx.drawBitmap(*data_, smoothing_, snapping_);
}

void Bitmap::addContentStamp(RenderStamp& stamp) const {
  stamp.add(hasPixels());
  if (hasPixels()) {
    stamp.add(data_->id());
    stamp.add(data_->version());
  }
  stamp.add(uint64_t(snapping_));
  stamp.add(smoothing_);
}

}  // namespace rt
