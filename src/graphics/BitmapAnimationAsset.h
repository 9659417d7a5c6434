// STAND-IN, to be replaced by the bitmap graphics library: the least of a
// rasterised animation asset that the store's loader needs. It keeps the
// scale and options it was made with and rasterises nothing.
#pragma once

#include <memory>

#include "codec/value.h"
#include "runtime/display/display_object.h"

class BitmapAnimationAsset {
 public:
  // Returns the size estimate in MB (always 0 here).
  double createFromReel(const std::shared_ptr<rt::DisplayObject>& clip, double scaleX_ = 1, double scaleY_ = 1,
                        int frameStart = 1, int frameEnd = -1, const codec::Value& params = codec::Value()) {
    (void)frameStart;
    (void)frameEnd;
    source = clip;
    scaleX = scaleX_;
    scaleY = scaleY_;
    resizeScale = params.numberOr("resizeScale", 1);
    return sizeInMB;
  }
  double getScaleX() const { return scaleX; }
  double getScaleY() const { return scaleY; }
  double getResizeScale() const { return resizeScale; }
  void destroy() { source.reset(); }

 private:
  std::shared_ptr<rt::DisplayObject> source;
  double scaleX = 1;
  double scaleY = 1;
  double sizeInMB = 0;
  double resizeScale = 1;
};
