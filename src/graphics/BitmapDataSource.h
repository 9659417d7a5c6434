// A picture rasterised once and shown by reference in many places: the
// bitmap, the offset of its top-left corner from the registration point of
// the object it was drawn from, and that object's measured size. Sources
// are always shared (create()); the operations that change one return it
// so that they can be chained.
#pragma once

#include <memory>
#include <optional>

#include "runtime/display/display_object.h"
#include "runtime/filters.h"
#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"

class BitmapDataSource : public std::enable_shared_from_this<BitmapDataSource> {
  struct Key {};

 public:
  using Ptr = std::shared_ptr<BitmapDataSource>;

  // Without an object the source stays empty. cutBounds, in the parent's
  // coordinates, replaces the object's own bounds. An object whose bounds
  // round up to no width or height shares the placeholder's pixels.
  static Ptr create(const std::shared_ptr<rt::DisplayObject>& displayObject = nullptr, bool transparent = true,
                    int extendBoundsX = 0, int extendBoundsY = 0,
                    const std::optional<rt::Rect>& cutBounds = std::nullopt);
  BitmapDataSource(Key, const std::shared_ptr<rt::DisplayObject>& displayObject, bool transparent,
                   int extendBoundsX, int extendBoundsY, const std::optional<rt::Rect>& cutBounds);

  // An independent pixel copy with the same offsets and sizes.
  Ptr getClone() const;
  // Resampled by the absolute factors; the picture keeps its centre.
  Ptr scale(double scaleX = 1, double scaleY = 1);
  // In place, over the whole bitmap; what spreads past an edge is cut off.
  Ptr applyFilter(const rt::Filter& filter);
  // The same pixels, made when first drawn: a clone filtered so (a
  // button's hovered or pressed look) holds no pixels of its own until
  // it shows.
  Ptr applyFilterWhenShown(const rt::Filter& filter);
  // Draws the bitmap over this one at the top-left corner, smoothed.
  Ptr drawOver(const rt::PixelBuffer& bitmap);

  // Null in an empty source. Every container and button showing the
  // source holds these same pixels.
  rt::PixelBufferPtr bitmapData;
  double offsetX = 0;
  double offsetY = 0;
  double originalWidth = 0;
  double originalHeight = 0;

 private:
  // Before the shared pixels change: a source that shows the placeholder
  // takes a copy of its own, so the placeholder stays as it is everywhere
  // else. False when the pixels must not change at all.
  bool prepareForChange();
};
