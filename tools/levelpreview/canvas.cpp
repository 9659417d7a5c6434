/*
 * Draws polygons in pixel coordinates onto one buffer that the constructor fills with the
 * background, then encodes it as a PNG. Outlines become a runtime path, the colour becomes a
 * paint, and the rasteriser changes the buffer at once, so later calls land on top of earlier
 * ones. Text takes the same route, as filled quads.
 */
#include "canvas.h"

#include <algorithm>

#include "runtime/path.h"
#include "runtime/pixel_buffer.h"
#include "runtime/raster.h"

#include <stb/stb_image_write.h>
#include <stb/stb_easy_font.h>

namespace preview {

using levelkit::Polygon;
using levelkit::Vec2;

namespace {

rt::Path toPath(const std::vector<Polygon>& outlines) {
  rt::Path path;
  for (const Polygon& p : outlines) {
    if (p.empty()) continue;
    path.moveTo(p[0].x, p[0].y);
    for (size_t i = 1; i < p.size(); ++i) path.lineTo(p[i].x, p[i].y);
    path.close();
  }
  return path;
}

rt::SolidPaint paint(Colour c) { return {uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b, c.a / 255.0}; }

}  // namespace

Canvas::Canvas(int width, int height, Colour bg)
    : w_(width), h_(height), pixels_(rt::PixelBuffer::create(width, height, false, paint(bg).color | 0xFF000000u)) {}

void Canvas::fill(const std::vector<Polygon>& outlines, Colour c) {
  rt::fillPath(*pixels_, toPath(outlines), rt::FillRule::NonZero, paint(c));
}

void Canvas::stroke(const Polygon& outline, double width, Colour c, bool closed) {
  rt::Path path = toPath({outline});
  // toPath closes each outline, which would stroke an extra edge from the last point back to the
  // first, so an open line is rebuilt without the close.
  if (!closed) {
    path.clear();
    for (size_t i = 0; i < outline.size(); ++i)
      i == 0 ? path.moveTo(outline[i].x, outline[i].y) : path.lineTo(outline[i].x, outline[i].y);
  }
  rt::StrokeStyle style;
  style.thickness = width;
  rt::strokePath(*pixels_, path, style, paint(c));
}

void Canvas::text(double x, double y, const std::string& s, double scale, Colour c) {
  static char buffer[60000];
  const int quads = stb_easy_font_print(0, 0, const_cast<char*>(s.c_str()), nullptr, buffer, sizeof buffer);
  std::vector<Polygon> ps;
  // A vertex is 16 bytes: x, y and z floats, then four colour bytes. Vertex 2 of quad 1 therefore
  // starts at float (4 + 2) * 4 = 24.
  const float* v = reinterpret_cast<const float*>(buffer);
  for (int q = 0; q < quads; ++q) {
    Polygon p;
    for (int k = 0; k < 4; ++k) p.push_back({x + v[(q * 4 + k) * 4] * scale, y + v[(q * 4 + k) * 4 + 1] * scale});
    // With one winding for all quads, overlaps add up under the non-zero rule and cannot cancel
    // into holes.
    if (levelkit::signedArea(p) < 0) std::reverse(p.begin(), p.end());
    ps.push_back(p);
  }
  fill(ps, c);
}

bool Canvas::writePng(const std::string& path) const {
  std::vector<uint8_t> rgba(size_t(w_) * h_ * 4);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const uint32_t argb = pixels_->getPixel(x, y);
      uint8_t* d = &rgba[(size_t(y) * w_ + x) * 4];
      d[0] = uint8_t(argb >> 16), d[1] = uint8_t(argb >> 8), d[2] = uint8_t(argb), d[3] = uint8_t(argb >> 24);
    }
  return stbi_write_png(path.c_str(), w_, h_, 4, rgba.data(), w_ * 4) != 0;
}

}  // namespace preview
