/*
 * Within this class a picture arrives through setSource, which hands the source's pixels and
 * offset to the one child bitmap and remembers the source. buildFromDisplayObject first draws an
 * object into a new source. getCopy puts the remembered source into a second sprite.
 */
#include "graphics/BitmapContainer.h"

#include "graphics/InvalidBitmapData.h"
#include "runtime/trace.h"

BitmapContainer::BitmapContainer(bool pixelSnapping_, bool smoothing_)
    : bitmap(rt::Bitmap::create(nullptr, pixelSnapping_ ? rt::PixelSnapping::Always : rt::PixelSnapping::Never,
                                smoothing_)),
      pixelSnapping(pixelSnapping_),
      smoothing(smoothing_) {
  addChild(bitmap);
}

std::shared_ptr<BitmapContainer> BitmapContainer::setSource(const BitmapDataSource::Ptr& source) {
  BitmapDataSource::Ptr shown = source;
  if (!shown) {
    rt::trace("warning: invalid bitmapDataSource at com.kelmo.graphics.BitmapContainer");
    shown = InvalidBitmapData::source();
  }
  // A packed picture this container stops showing goes back to its
  // packed form (unpacked again if something else still draws it).
  if (bitmapDataSource && bitmapDataSource != shown && bitmapDataSource->bitmapData)
    bitmapDataSource->bitmapData->releaseUnpacked();
  // Runs for the source already shown too, so setting it again after scale() picks up its new
  // pixels and offset.
  bitmap->setBitmapData(shown->bitmapData);
  bitmap->setPosition(shown->offsetX, shown->offsetY);
  bitmapDataSource = shown;
  return std::static_pointer_cast<BitmapContainer>(sharedSelf());
}

std::shared_ptr<BitmapContainer> BitmapContainer::buildFromDisplayObject(
    const std::shared_ptr<rt::DisplayObject>& displayObject, int extendBounds, bool transparent) {
  return setSource(BitmapDataSource::create(displayObject, transparent, extendBounds, extendBounds));
}

// A container that was never given a source yields a copy showing the placeholder, with the
// warning traced.
std::shared_ptr<BitmapContainer> BitmapContainer::getCopy() const {
  return create(pixelSnapping, smoothing)->setSource(bitmapDataSource);
}
