// The picture the preview draws into, through the runtime's rasteriser:
// anti-aliased fills and strokes of polygons, written out as a PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "levelkit/geometry.h"

namespace rt {
class PixelBuffer;
}

namespace preview {

struct Colour {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Canvas {
 public:
  Canvas(int width, int height, Colour background);
  int width() const { return w_; }
  int height() const { return h_; }
  // Non-zero fill of one or more closed outlines, blended over the canvas.
  void fill(const std::vector<levelkit::Polygon>& outlines, Colour c);
  void fill(const levelkit::Polygon& outline, Colour c) { fill(std::vector<levelkit::Polygon>{outline}, c); }
  void stroke(const levelkit::Polygon& outline, double width, Colour c, bool closed = true);
  void text(double x, double y, const std::string& s, double scale, Colour c);
  bool writePng(const std::string& path) const;

 private:
  int w_, h_;
  std::shared_ptr<rt::PixelBuffer> pixels_;
};

}  // namespace preview
