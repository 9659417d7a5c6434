// Vector paths: sub-paths of straight lines and quadratic curves, the input
// of the rasteriser and of shape hit testing.
#pragma once

#include <vector>

#include "runtime/geometry.h"

namespace rt {

enum class FillRule { NonZero, EvenOdd };

enum class LineCap { None, Round, Square };
enum class LineJoin { Round, Bevel, Miter };

// Thickness is in the path's own units and scales with the drawing matrix;
// 0 is a hairline, one pixel wide at any scale.
struct StrokeStyle {
  double thickness = 0;
  LineCap cap = LineCap::Round;
  LineJoin join = LineJoin::Round;
  // A miter reaching further than miterLimit x thickness beyond the joint's
  // point is cut off square there (1..255).
  double miterLimit = 3;
};

class Path {
 public:
  enum class Verb { Move, Line, Curve, Close };
  struct Command {
    Verb verb;
    Point to;       // end point (Move, Line, Curve); start point for Close
    Point control;  // Curve only
  };

  // A drawing command before any moveTo starts at (0, 0). A moveTo right
  // after another replaces it. close() draws back to the sub-path's start,
  // which is then the current point; a later line starts a new sub-path there.
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double controlX, double controlY, double x, double y);  // quadratic
  void close();
  void clear();

  bool isEmpty() const;  // true when nothing would be drawn or measured
  const std::vector<Command>& commands() const { return commands_; }
  Point currentPoint() const { return current_; }

  // Exact bounds of the drawn segments (curve extremes included); lone
  // moveTo points do not count. Empty when there is no segment.
  Rect bounds() const;
  // bounds() grown by half the thickness on every side.
  Rect strokeBounds(const StrokeStyle& style) const;
  // The same measured through a matrix, in the matrix's target space.
  Rect bounds(const Matrix& m) const;

  // Whether p lies inside the fill (every sub-path closed) under rule.
  bool contains(const Point& p, FillRule rule = FillRule::NonZero) const;
  // Whether p lies within half the thickness of a drawn segment (a hairline
  // counts as half a unit either side).
  bool strokeContains(const Point& p, const StrokeStyle& style) const;

  // A sub-path flattened into straight pieces.
  struct Polyline {
    std::vector<Point> points;
    bool closed = false;  // ended by close() or returning to its start point
  };
  // Curves are split until no piece strays more than tolerance from the
  // curve, measured after m. Points that are not finite drop their segment.
  std::vector<Polyline> flatten(const Matrix& m = {}, double tolerance = 0.2) const;

 private:
  void ensureStarted();

  std::vector<Command> commands_;
  Point current_;
  Point start_;
  bool open_ = false;  // a sub-path start has been emitted for current_
};

}  // namespace rt
