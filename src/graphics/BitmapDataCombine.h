// A canvas onto which whole frame bitmaps are copied at whole-pixel
// offsets, to merge several pictures into one.
#pragma once

#include <memory>

#include "runtime/pixel_buffer.h"

class BitmapDataCombine {
 public:
  // Transparent: every pixel 0x00000000; opaque: white. A side below one
  // pixel throws rt::Error("invalid bitmap size").
  BitmapDataCombine(int width, int height, bool transparent = true);

  // Blended over the canvas by its own alpha; what falls outside is cut off.
  void addBitmapData(const rt::PixelBuffer& bitmap, int offsetX = 0, int offsetY = 0);
  // The canvas itself (null after destroy).
  const rt::PixelBufferPtr& getBitmapData() const { return bdata; }
  // Frees the pixels only when asked, so a canvas handed on stays valid.
  void destroy(bool dispose = false);

 private:
  rt::PixelBufferPtr bdata;
};
