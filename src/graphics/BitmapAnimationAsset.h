// One rasterised animation: applies the rasterisation options
// (GraphicParams, a data record) to a clip, draws its frames into a storage
// of its own, and keeps the scale it was drawn at and the display scale
// its players use.
#pragma once

#include <memory>
#include <string_view>

#include "codec/value.h"
#include "graphics/BitmapAnimationStorage.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/display_object.h"

class BitmapAnimationAsset {
 public:
  // The clip is changed in place (scale, options) and not restored. A
  // missing clip stands in as an empty drawing: one blank frame. Returns
  // the estimate in MB.
  double createFromReel(const std::shared_ptr<rt::DisplayObject>& clip, double scaleX = 1, double scaleY = 1,
                        int frameStart = 1, int frameEnd = -1, const codec::Value& params = codec::Value());
  // The same for a clip class of the registry, instantiated for this asset.
  double createFromReel(std::string_view className, double scaleX = 1, double scaleY = 1, int frameStart = 1,
                        int frameEnd = -1, const codec::Value& params = codec::Value());
  // Frame 1 is the bitmap's own pixels, not a copy: destroying the asset
  // frees them.
  double createFromBitmap(const std::shared_ptr<rt::Bitmap>& bitmap, double scaleX = 1, double scaleY = 1);

  // Null before the first create and after destroy.
  const std::shared_ptr<BitmapAnimationStorage>& getBitmapAnimationStorage() const { return BA; }
  double getResizeScale() const { return resizeScale; }
  void setResizeScale(double scale) { resizeScale = scale; }
  double getScaleX() const { return scaleX; }
  double getScaleY() const { return scaleY; }
  double getSizeInMB() const { return sizeInMB; }

  void destroy();

 private:
  std::shared_ptr<BitmapAnimationStorage> BA;
  double scaleX = 1;
  double scaleY = 1;
  double sizeInMB = 0;
  double resizeScale = 1;
};
