/*
 * Draws a display object once into a pixel buffer and records where that buffer must sit relative
 * to the object's registration point. The constructor does the measuring and drawing. The
 * operations then either write into the buffer in place or, in scale, replace it. Those that write
 * in place pass through prepareForChange first, because the placeholder's pixels are shared
 * between sources.
 */
#include "graphics/BitmapDataSource.h"

#include <cmath>
#include <numbers>

#include "graphics/InvalidBitmapData.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "runtime/numbers.h"

namespace {

// Transparent white: clear where transparent, white where opaque.
constexpr uint32_t kBlank = 0x00FFFFFF;

}  // namespace

BitmapDataSource::Ptr BitmapDataSource::create(const std::shared_ptr<rt::DisplayObject>& displayObject,
                                               bool transparent, int extendBoundsX, int extendBoundsY,
                                               const std::optional<rt::Rect>& cutBounds) {
  return std::make_shared<BitmapDataSource>(Key{}, displayObject, transparent, extendBoundsX, extendBoundsY,
                                            cutBounds);
}

BitmapDataSource::BitmapDataSource(Key, const std::shared_ptr<rt::DisplayObject>& object, bool transparent,
                                   int extendBoundsX, int extendBoundsY, const std::optional<rt::Rect>& cutBounds) {
  if (!object) return;
  const double x = object->x();
  const double y = object->y();

  rt::Rect bounds;
  if (cutBounds) {
    bounds = *cutBounds;
  } else if (object->parent()) {
    bounds = object->getBounds(object->parent());
  } else {
    // Bounds are measured in a parent's coordinates, so an object without one gets a temporary
    // parent and is detached again afterwards.
    auto measure = rt::Sprite::create();
    measure->addChild(object);
    bounds = object->getBounds(measure.get());
    measure->removeChild(*object);
  }

  const double w = std::ceil(bounds.width);
  const double h = std::ceil(bounds.height);
  // Written as a negation so that NaN sizes also take the placeholder. Offsets and original sizes
  // then stay 0.
  if (!(w > 0 && h > 0)) {
    bitmapData = InvalidBitmapData::source()->bitmapData;
    return;
  }
  originalWidth = w;
  originalHeight = h;

  auto picture = rt::PixelBuffer::create(rt::toInt32(w + 2.0 * extendBoundsX), rt::toInt32(h + 2.0 * extendBoundsY),
                                         transparent, kBlank);
  // Scale, rotation, then translation: rotating before an uneven scale would skew the picture, and
  // translating earlier would scale or turn the shift.
  rt::Matrix m = rt::Matrix::scaling(object->scaleX(), object->scaleY());
  m.rotate(object->rotation() * std::numbers::pi / 180);
  m.translate(x - bounds.x + extendBoundsX, y - bounds.y + extendBoundsY);
  rt::RenderOptions options;
  options.smoothing = true;
  rt::renderDisplayObject(*object, *picture, m, object->colorTransform(), options);

  bitmapData = std::move(picture);
  // The reverse of the translation above. With the object at x 100, its bounds starting at 90 and
  // a margin of 2, it is drawn at 12 and the offset is -12.
  offsetX = bounds.x - x - extendBoundsX;
  offsetY = bounds.y - y - extendBoundsY;
}

BitmapDataSource::Ptr BitmapDataSource::getClone() const {
  Ptr copy = create();
  if (bitmapData) copy->bitmapData = bitmapData->clone();
  copy->offsetX = offsetX;
  copy->offsetY = offsetY;
  copy->originalWidth = originalWidth;
  copy->originalHeight = originalHeight;
  return copy;
}

bool BitmapDataSource::prepareForChange() {
  if (!bitmapData || InvalidBitmapData::isPlaceholder(this)) return false;
  if (InvalidBitmapData::isPlaceholderPixels(bitmapData)) bitmapData = bitmapData->clone();
  return true;
}

BitmapDataSource::Ptr BitmapDataSource::scale(double scaleX, double scaleY) {
  // No private copy is needed for shared placeholder pixels here, since the result goes into a new
  // buffer.
  if (!bitmapData || InvalidBitmapData::isPlaceholder(this)) return shared_from_this();
  const double sx = std::abs(scaleX);
  const double sy = std::abs(scaleY);
  const double W = bitmapData->width();
  const double H = bitmapData->height();
  const double W2 = rt::roundHalfUp(W * sx);
  const double H2 = rt::roundHalfUp(H * sy);
  // Made first: a size no bitmap can have throws before anything changes.
  auto resized = rt::PixelBuffer::create(rt::toInt32(W2), rt::toInt32(H2), bitmapData->transparent(), kBlank);
  resized->draw(*bitmapData, rt::Matrix::scaling(sx, sy), {}, std::nullopt, true);

  originalWidth *= sx;
  originalHeight *= sy;
  // Half the growth moves to the left: a width of 100 scaled by 1.5 becomes 150 and offsetX drops
  // by 25.
  offsetX -= rt::roundHalfUp((W2 - W) / 2);
  offsetY -= rt::roundHalfUp((H2 - H) / 2);
  bitmapData = std::move(resized);
  return shared_from_this();
}

BitmapDataSource::Ptr BitmapDataSource::applyFilter(const rt::Filter& filter) {
  if (prepareForChange()) rt::applyFilter(filter, *bitmapData);
  return shared_from_this();
}

BitmapDataSource::Ptr BitmapDataSource::applyFilterWhenShown(const rt::Filter& filter) {
  // The filter is captured by value because it may run long after the caller's own object is gone.
  if (prepareForChange()) bitmapData->writeWhenUsed([filter](rt::PixelBuffer& b) { rt::applyFilter(filter, b); });
  return shared_from_this();
}

BitmapDataSource::Ptr BitmapDataSource::drawOver(const rt::PixelBuffer& bitmap) {
  if (prepareForChange()) bitmapData->draw(bitmap, rt::Matrix(), {}, std::nullopt, true);
  return shared_from_this();
}
