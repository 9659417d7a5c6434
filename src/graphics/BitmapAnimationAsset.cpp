/*
 * Prepares a clip or bitmap and has it rasterised into a fresh BitmapAnimationStorage.
 * createFromReel applies scale, offsets, filters and colour changes to the clip first, because the
 * storage draws the clip as it stands. Both ways of creating end with attachAnimation followed by
 * a single finish, which makes the frame offsets final and gives the size estimate. The class name
 * overload only instantiates the clip and passes it on.
 */
#include "graphics/BitmapAnimationAsset.h"

#include <algorithm>

#include "app/AF.h"
#include "runtime/display/registry.h"
#include "runtime/display/sprite.h"

namespace {

bool present(const codec::Value& params, std::string_view key) { return !params.get(key).isAbsent(); }

}  // namespace

double BitmapAnimationAsset::createFromReel(std::string_view className, double scaleX_, double scaleY_,
                                            int frameStart, int frameEnd, const codec::Value& params) {
  return createFromReel(rt::Registry::global().create(className), scaleX_, scaleY_, frameStart, frameEnd, params);
}

double BitmapAnimationAsset::createFromReel(const std::shared_ptr<rt::DisplayObject>& source, double scaleX_,
                                            double scaleY_, int frameStart, int frameEnd, const codec::Value& params) {
  scaleX = scaleX_;
  scaleY = scaleY_;
  // A storage made earlier is dropped, not disposed: whoever still shows
  // its frames keeps them.
  BA = std::make_shared<BitmapAnimationStorage>();

  std::shared_ptr<rt::DisplayObject> clip = source ? source : rt::Sprite::create();
  clip->setScaleX(scaleX);
  clip->setScaleY(scaleY);

  // Options in their fixed order; an absent key skips its step.
  if (present(params, "offsetX")) clip->setX(clip->x() + params.numberOr("offsetX", 0));
  if (present(params, "offsetY")) clip->setY(clip->y() + params.numberOr("offsetY", 0));
  const int margin = params.intOr("extendBounds", 0);
  const double brightness = params.numberOr("brightness", 0);
  const double addRed = params.numberOr("addRed", 0);
  const double addGreen = params.numberOr("addGreen", 0);
  const double addBlue = params.numberOr("addBlue", 0);
  // Without the key, the value from setResizeScale or an earlier create stays.
  if (present(params, "resizeScale")) resizeScale = params.numberOr("resizeScale", 1);
  if (params.boolOr("removeFilters", false)) {
    // The filters are cleared on the clip's first child, not on the clip itself, and a clip
    // without children is left alone.
    if (auto* container = dynamic_cast<rt::DisplayObjectContainer*>(clip.get());
        container && container->numChildren() > 0)
      container->getChildAt(0)->setFilters({});
  }
  const bool transparent = params.boolOr("transparent", true);
  if (present(params, "addBlur")) AF::addBlur(*clip, params.numberOr("addBlur", 0), 1);
  if (present(params, "alpha")) {
    const double alpha = params.numberOr("alpha", 0);
    // An alpha of 0 counts as not given, so the clip keeps its own.
    if (alpha != 0) clip->setAlpha(alpha);
  }
  // Brightness is added to each channel: brightness 20 with addRed 10 gives 30, 20, 20.
  if (brightness != 0 || addRed != 0 || addGreen != 0 || addBlue != 0)
    AF::addColor(*clip, addRed + brightness, addGreen + brightness, addBlue + brightness);
  if (present(params, "adjustColor")) {
    const codec::Value adjust = params.get("adjustColor");
    AF::addAdjustColor(*clip, adjust.intOr("brightness", 0), adjust.intOr("contrast", 0),
                       adjust.intOr("saturation", 0), adjust.intOr("hue", 0));
  }

  BA->attachAnimation(clip, frameStart, frameEnd, margin, transparent);
  sizeInMB = BA->finish();
  return sizeInMB;
}

double BitmapAnimationAsset::createFromBitmap(const std::shared_ptr<rt::Bitmap>& bitmap, double scaleX_,
                                              double scaleY_) {
  scaleX = scaleX_;
  scaleY = scaleY_;
  BA = std::make_shared<BitmapAnimationStorage>();
  // Without a bitmap the storage stays empty and the estimate is 0.
  if (bitmap) {
    bitmap->setScaleX(scaleX);
    bitmap->setScaleY(scaleY);
    // The scale set above affects the measured bounds, not the pixels, which the storage takes
    // over as they are.
    BA->attachAnimation(bitmap, 1, -1, 0, true);
  }
  sizeInMB = BA->finish();
  return sizeInMB;
}

void BitmapAnimationAsset::destroy() {
  // Unlike a new create, this disposes the frame buffers, so players still showing them are left
  // with emptied ones.
  if (BA) BA->destroy();
  BA.reset();
}
