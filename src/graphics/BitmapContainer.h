// A sprite that shows one BitmapDataSource by reference through its one
// bitmap child, placed at the source's offset.
#pragma once

#include <memory>

#include "graphics/BitmapDataSource.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/sprite.h"

class BitmapContainer : public rt::Sprite {
 public:
  static std::shared_ptr<BitmapContainer> create(bool pixelSnapping = false, bool smoothing = false) {
    return std::make_shared<BitmapContainer>(pixelSnapping, smoothing);
  }
  explicit BitmapContainer(bool pixelSnapping = false, bool smoothing = false);

  // A missing source is traced and replaced by the placeholder.
  std::shared_ptr<BitmapContainer> setSource(const BitmapDataSource::Ptr& source);
  std::shared_ptr<BitmapContainer> buildFromDisplayObject(const std::shared_ptr<rt::DisplayObject>& displayObject,
                                                          int extendBounds = 0, bool transparent = true);
  // Same settings, showing the same source (shared, not copied).
  std::shared_ptr<BitmapContainer> getCopy() const;

  const std::shared_ptr<rt::Bitmap> bitmap;
  BitmapDataSource::Ptr bitmapDataSource;

 private:
  bool pixelSnapping;
  bool smoothing;
};
