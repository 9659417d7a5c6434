// Small pieces of art drawn in code for the graphics tests.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/display/bitmap.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/sprite.h"
#include "runtime/pixel_buffer.h"

namespace testart {

// A filled rectangle without outline, in the object's own coordinates.
template <class T>
std::shared_ptr<T> boxOf(double x, double y, double w, double h, uint32_t color) {
  auto s = std::make_shared<T>();
  s->graphics().beginFill(color);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

inline std::shared_ptr<rt::Sprite> box(double x, double y, double w, double h, uint32_t color = 0x336699) {
  return boxOf<rt::Sprite>(x, y, w, h, color);
}

inline std::shared_ptr<rt::Shape> boxShape(double x, double y, double w, double h, uint32_t color = 0x336699) {
  return boxOf<rt::Shape>(x, y, w, h, color);
}

// A timeline clip whose frame f shows a box from (left[f], 0), width w.
inline std::shared_ptr<rt::MovieClip> clipOfBoxes(std::initializer_list<double> lefts, double w = 10, double h = 10) {
  auto clip = rt::MovieClip::create();
  int frame = 1;
  for (double left : lefts) {
    clip->placeOnFrame(boxShape(left, 0, w, h), frame);
    ++frame;
  }
  clip->stop();
  return clip;
}

inline rt::PixelBufferPtr solid(int w, int h, uint32_t argb) { return rt::PixelBuffer::create(w, h, true, argb); }

}  // namespace testart
