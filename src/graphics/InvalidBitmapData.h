// The one placeholder picture that stands in where a picture is missing
// or empty: a pale red 50 x 50 box with a dark red outline and both
// diagonals, centred on its registration point (52 x 52 pixels with the
// outline). Built on first use and kept for the program's life; it never
// changes.
#pragma once

#include <memory>

#include "graphics/BitmapDataSource.h"
#include "runtime/pixel_buffer.h"

class InvalidBitmapData {
 public:
  InvalidBitmapData() = delete;

  static const BitmapDataSource::Ptr& source();
  // Whether these are the placeholder's own pixels (false before it is built).
  static bool isPlaceholderPixels(const rt::PixelBufferPtr& pixels);
  static bool isPlaceholder(const BitmapDataSource* source);
};
