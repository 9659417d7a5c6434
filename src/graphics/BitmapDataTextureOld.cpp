// The texture's earlier clip: one point list per frame, closed around the
// outside of the screen. Kept beside the current clip for comparison.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/AF.h"
#include "codec/value.h"
#include "graphics/BitmapDataTexture.h"
#include "runtime/trace.h"

namespace {

// The turn between two directions as a non-negative angle: a negative difference gets a full turn
// added, so -π/2 becomes 3π/2. With y growing downwards, a growing angle runs clockwise on screen.
double clockwiseFrom(double from, double to) {
  double d = AF::angleDifferenceRad(to, from);
  if (d < 0) d += 2 * std::numbers::pi;
  return d;
}

}  // namespace

void BitmapDataTexture::tracePolygonDrawFunction() const {
  std::string text = "AF::createBitmapPolygon({\n";
  if (points)
    for (size_t i = 0; i < points->size(); ++i) {
      const rt::Point& p = (*points)[i];
      text.append("{").append(codec::numberToText(p.x)).append(", ").append(codec::numberToText(p.y)).append("}");
      text.append(i + 1 < points->size() ? ",\n" : "\n");
    }
  text.append("}, bitmapData, ").append(drawBorder ? "true" : "false").append(", ");
  text.append(std::to_string(borderThickness)).append(", ").append(std::to_string(borderColor)).append(");");
  rt::trace(text);
}

// True when point i lies in the rectangle, borders included, or when recIntersect finds that the
// edge to a neighbour meets it: the previous point with forward set, the next one without. Indices
// wrap, and adding n before subtracting 1 keeps i = 0 from running below zero in unsigned
// arithmetic. The rectangle needs x1 <= x2 and y1 <= y2.
bool BitmapDataTexture::pointIntersect(const PointList& P, size_t i, double x1, double y1, double x2, double y2,
                                       bool forward) {
  const size_t n = P.size();
  if (i >= n) return false;
  const rt::Point& p = P[i];
  if (x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2) return true;
  const rt::Point& other = forward ? P[(i + n - 1) % n] : P[(i + 1) % n];
  return recIntersect(other.x, other.y, p.x, p.y, x1, y1, x2, y2);
}

std::optional<BitmapDataTexture::PointList> BitmapDataTexture::getAllPolygon(const PointList& P, double x1, double y1,
                                                                             double x2, double y2) const {
  // Starting at 1 pairs a point with the one before it, so the wrapped edge from last to first is
  // not tested and a single point gives nullopt.
  for (size_t i = 1; i < P.size(); ++i)
    if (pointIntersect(P, i, x1, y1, x2, y2, true)) return P;
  return std::nullopt;
}

// Even-odd test: a vertical segment runs from (x, y) to just past minY, and an odd number of
// crossed edges means inside. minY must not exceed the smallest y in P, or edges beyond it go
// uncounted.
bool BitmapDataTexture::pointInsidePolygonOld(const PointList& P, double minX, double minY, double x, double y) {
  int crossings = 0;
  for (size_t i = 1; i < P.size(); ++i)
    if (segIntersect(P[i - 1].x, P[i - 1].y, P[i].x, P[i].y, x, y, x, minY - 0.001)) ++crossings;
  (void)minX;
  return crossings % 2 == 1;
}

BitmapDataTexture::PointList BitmapDataTexture::getVisibleSurfaceOld(const PointList& P, double x1, double y1,
                                                                     double x2, double y2) const {
  const double cx = (x1 + x2) / 2;
  const double cy = (y1 + y2) / 2;
  const double grow = 2.0 * borderThickness;
  long first = -1;
  long last = -1;
  // Starting at 0 here brings in the wrapped edge from the last point to the first.
  for (size_t i = 0; i < P.size(); ++i)
    if (pointIntersect(P, i, x1, y1, x2, y2, true)) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
    }
  // No edge meets the screen, so it lies wholly inside or wholly outside the polygon and its
  // centre settles which. The rectangle returned for inside is pushed out by twice the border
  // thickness, which keeps its outline out of view.
  if (first < 0) {
    if (P.empty() || !pointInsidePolygonOld(P, startX, startY, cx, cy)) return {};
    return {{x1 - grow, y1 - grow}, {x2 + grow, y1 - grow}, {x2 + grow, y2 + grow}, {x1 - grow, y2 + grow}};
  }

  PointList run(P.begin() + first, P.begin() + last + 1);
  // Half the longer side times √2 is at least half the diagonal, so the circle encloses the
  // screen: 800 x 600 gives about 566 against 500, before grow is added.
  const double radius = std::max(x2 - x1, y2 - y1) / 2 * std::sqrt(2.0) + grow;
  auto onCircle = [&](double a) { return rt::Point(cx + radius * std::cos(a), cy + radius * std::sin(a)); };
  const double endAngle = std::atan2(run.back().y - cy, run.back().x - cx);
  const double startAngle = std::atan2(run.front().y - cy, run.front().x - cx);
  const double sweep = clockwiseFrom(endAngle, startAngle);

  // Out from the run's end, round the screen clockwise through the corner
  // directions it passes, and back in to the run's start.
  run.push_back(onCircle(endAngle));
  std::vector<std::pair<double, double>> corners;
  for (const rt::Point& c : {rt::Point(x1, y1), rt::Point(x2, y1), rt::Point(x2, y2), rt::Point(x1, y2)}) {
    const double a = std::atan2(c.y - cy, c.x - cx);
    // Sorting by the turn from endAngle instead of the raw angle keeps the corners in clockwise
    // order where atan2 jumps from π to -π.
    const double along = clockwiseFrom(endAngle, a);
    if (along < sweep) corners.emplace_back(along, a);
  }
  std::sort(corners.begin(), corners.end());
  for (const auto& corner : corners) run.push_back(onCircle(corner.second));
  run.push_back(onCircle(startAngle));
  return run;
}

void BitmapDataTexture::drawPolygonOld(const PointList& P, double offX, double offY) {
  if (!shape) return;
  rt::Graphics& g = shape->graphics();
  // Clearing before the empty check lets an empty list wipe the previous drawing.
  g.clear();
  if (P.empty()) return;
  if (drawBorder) g.lineStyle(borderThickness, 0x000000, 1);
  g.beginBitmapFill(bitmapData, rt::Matrix(), true, true);
  g.moveTo(P[0].x + offX, P[0].y + offY);
  for (size_t i = 1; i < P.size(); ++i) g.lineTo(P[i].x + offX, P[i].y + offY);
  g.endFill();
}
