// The vector drawing recorder of shapes and sprites. Drawing calls are
// recorded as fills (each with its own sub-paths, filled even-odd) and the
// strokes drawn while a line style was set; a fill is drawn first, then the
// strokes recorded with it.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/geometry.h"
#include "runtime/path.h"
#include "runtime/pixel_buffer.h"
#include "runtime/raster.h"

namespace rt {

struct BoundsBox;
struct RenderStamp;

class Graphics {
 public:
  void clear();

  void beginFill(uint32_t color, double alpha = 1);
  // The bitmap is laid on the drawing through matrix, repeated (or its edges
  // continued), sampled smoothly or by nearest pixel.
  void beginBitmapFill(std::shared_ptr<const PixelBuffer> bitmap, const Matrix& matrix = {}, bool repeat = true,
                       bool smooth = false);
  // Closes the open fill with a straight line to its start (stroked when a
  // line style is set) and stops filling.
  void endFill();

  // No line from here on.
  void lineStyle();
  // A thickness that is not a number also means no line.
  void lineStyle(double thickness, uint32_t color = 0, double alpha = 1, LineCap caps = LineCap::Round,
                 LineJoin joints = LineJoin::Round, double miterLimit = 3);

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double controlX, double controlY, double x, double y);

  void drawRect(double x, double y, double width, double height);
  // Corner ellipses of ellipseWidth x ellipseHeight (the height defaults to the width).
  void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                     double ellipseHeight = std::nan(""));
  void drawCircle(double x, double y, double radius);
  // (x, y) is the top-left corner of the ellipse's box.
  void drawEllipse(double x, double y, double width, double height);

  bool isEmpty() const;

  // --- for the display tree ---
  void addBounds(const Matrix& m, BoundsBox& box, bool strokes) const;
  bool hitTest(const Point& local) const;
  // With a cache owner (the render id of the object drawing it), coverage is
  // kept in the render cache and reused while the drawing and the matrix's
  // coverageFrame stay.
  void render(PixelBuffer& target, const RasterParams& params, uint64_t cacheOwner = 0) const;
  // What the drawing shows: changes with every drawing call and with the
  // pixels of its bitmap fills.
  void addStamp(RenderStamp& stamp) const;

 private:
  struct Stroke {
    StrokeStyle style;
    SolidPaint paint;
    Path path;
  };
  struct Group {
    std::optional<Paint> fill;
    Path fillPath;
    std::vector<Stroke> strokes;
  };

  // The fills and strokes that draw something.
  size_t pieces() const;
  Group& currentGroup();
  Stroke* currentStroke();
  void segmentTo(bool curve, const Point& control, const Point& to);
  void closeFill();
  void arc(double cx, double cy, double rx, double ry, double fromDeg, double toDeg, bool moveFirst);

  std::vector<Group> groups_;
  bool filling_ = false;
  bool fillHasSegments_ = false;
  Point fillStart_;
  std::optional<Stroke> lineStyle_;  // the style of strokes drawn next
  bool strokeOpen_ = false;          // the current group's last stroke takes segments
  Point pen_;
  uint64_t version_ = 0;
};

}  // namespace rt
