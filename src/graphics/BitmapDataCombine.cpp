/*
 * Merges pictures by alpha-blending each onto one buffer, in call order, later ones on top.
 */
#include "graphics/BitmapDataCombine.h"

BitmapDataCombine::BitmapDataCombine(int width, int height, bool transparent)
    : bdata(rt::PixelBuffer::create(width, height, transparent, transparent ? 0x00000000u : 0xFFFFFFFFu)) {}

void BitmapDataCombine::addBitmapData(const rt::PixelBuffer& bitmap, int offsetX, int offsetY) {
  // After destroy the call does nothing.
  if (!bdata) return;
  bdata->copyPixels(bitmap, bitmap.rect(), rt::Point(offsetX, offsetY), true);
}

void BitmapDataCombine::destroy(bool dispose) {
  if (dispose && bdata) bdata->dispose();
  bdata.reset();
}
