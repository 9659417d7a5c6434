// Pixel comparisons of the menu-art tests.
#pragma once

#include "graphics/BitmapDataSource.h"

// Sizes are compared first, so the loop stays inside both pictures; offsets are ignored, and
// neither source nor its bitmap may be null.
inline bool samePixels(const BitmapDataSource::Ptr& a, const BitmapDataSource::Ptr& b) {
  const auto &pa = *a->bitmapData, &pb = *b->bitmapData;
  if (pa.width() != pb.width() || pa.height() != pb.height()) return false;
  for (int y = 0; y < pa.height(); ++y)
    for (int x = 0; x < pa.width(); ++x)
      if (pa.getPixel(x, y) != pb.getPixel(x, y)) return false;
  return true;
}
