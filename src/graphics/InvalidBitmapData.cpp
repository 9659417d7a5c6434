/*
 * Draws one picture on the first call to source and keeps it, with its pixel pointer, in
 * function-local statics. The two checks compare pointers against those statics and never build
 * anything, so an identical-looking picture does not count.
 */
#include "graphics/InvalidBitmapData.h"

#include "runtime/display/sprite.h"

namespace {

BitmapDataSource::Ptr& placeholder() {
  static BitmapDataSource::Ptr source;
  return source;
}

// The pixels as built, whatever is later written into the public field.
rt::PixelBufferPtr& placeholderPixels() {
  static rt::PixelBufferPtr pixels;
  return pixels;
}

BitmapDataSource::Ptr build() {
  auto box = rt::Sprite::create();
  rt::Graphics& g = box->graphics();
  g.beginFill(0xFFF2F2, 1);
  g.lineStyle(2, 0xBF0000, 1);
  g.moveTo(-25, -25);
  g.lineTo(25, -25);
  g.lineTo(25, 25);
  g.lineTo(-25, 25);
  g.lineTo(-25, -25);
  g.endFill();
  g.moveTo(-25, -25);
  g.lineTo(25, 25);
  g.moveTo(25, -25);
  g.lineTo(-25, 25);
  return BitmapDataSource::create(box, true);
}

}  // namespace

const BitmapDataSource::Ptr& InvalidBitmapData::source() {
  BitmapDataSource::Ptr& source = placeholder();
  if (!source) {
    source = build();
    placeholderPixels() = source->bitmapData;
  }
  return source;
}

bool InvalidBitmapData::isPlaceholderPixels(const rt::PixelBufferPtr& pixels) {
  // Before the picture is built the stored pointer is null, and without the first test a null
  // argument would match it.
  return pixels && pixels == placeholderPixels();
}

bool InvalidBitmapData::isPlaceholder(const BitmapDataSource* candidate) {
  return candidate && candidate == placeholder().get();
}
