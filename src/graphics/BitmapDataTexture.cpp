/*
 * Clips a polygon to a stage rectangle and fills what remains with a tiled bitmap. On each render,
 * clipRectangle maps the stage rectangle into the polygon's coordinates, getVisibleSurfaces cuts
 * the outline into closed pieces, and drawPolygons paints them, using the markers to switch the
 * border line on and off. The setters keep state for the next render, and a point list must be set
 * before a border. Corners of the rectangle are added clockwise, so the clipping relies on the
 * points being clockwise too.
 */
#include "graphics/BitmapDataTexture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/AF.h"
#include "codec/value.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "runtime/trace.h"

BitmapDataTexture::BitmapDataTexture(std::shared_ptr<rt::DisplayObjectContainer> container_, double width_,
                                     double height_, rt::PixelBufferPtr bitmap, bool smooth_,
                                     std::shared_ptr<rt::DisplayObject> mask)
    : shape(rt::Shape::create()), container(std::move(container_)), ownSprite(rt::Sprite::create()) {
  // Without a container the sprite stays unattached, and render finds no clip and draws nothing.
  if (container) container->addChild(ownSprite);
  setWidthAndHeight(width_, height_);
  if (bitmap) setBitmapData(std::move(bitmap), smooth_);
  if (mask) setMask(mask);
}

void BitmapDataTexture::setWidthAndHeight(double width_, double height_) {
  width = width_;
  height = height_;
}

// The bounding box is worked out here once, for the early rejection in getVisibleSurfaces. The
// list is shared, so after moving points in it call this again to renew the box. The angle kept by
// setPointOffset returns to 0.
void BitmapDataTexture::setPointList(std::shared_ptr<PointList> list, double offsetX_, double offsetY_) {
  setPointOffset(offsetX_, offsetY_);
  points = std::move(list);
  if (!points || points->empty()) return;
  startX = endX = (*points)[0].x;
  startY = endY = (*points)[0].y;
  for (const rt::Point& p : *points) {
    startX = std::min(startX, p.x);
    startY = std::min(startY, p.y);
    endX = std::max(endX, p.x);
    endY = std::max(endY, p.y);
  }
}

void BitmapDataTexture::setPointOffset(double offsetX_, double offsetY_, double offsetR_) {
  offsetX = offsetX_;
  offsetY = offsetY_;
  offsetR = offsetR_;
}

void BitmapDataTexture::setBitmapData(rt::PixelBufferPtr bitmap, bool smooth_) {
  bitmapData = std::move(bitmap);
  smooth = smooth_;
}

void BitmapDataTexture::setBorderLine(double /*borderOffsetX*/, double /*borderOffsetY*/, int thickness,
                                      uint32_t color) {
  if (!points) throw rt::Error("can't set border line without setting PointList");
  if (!shape)
    shape = rt::Shape::create();
  else
    clearDrawing();
  borderColor = color;
  borderThickness = thickness;
  // A thickness of 0 still gets a bitmap one pixel wide, as a smaller side would throw.
  const int side = std::max(1, thickness);
  lineBitmap = rt::PixelBuffer::create(side, side, false, 0xFF000000u | (color & 0xFFFFFF));
  drawBorder = true;
}

void BitmapDataTexture::removeBorder() {
  clearDrawing();
  drawBorder = false;
}

void BitmapDataTexture::clearDrawing() {
  if (shape) shape->graphics().clear();
}

// Takes the stage corners back through the inverted matrix and boxes them, so a turned container
// gets a larger, still covering, rectangle. With the container at x 100 and scale 2, stage x from
// 0 to 800 becomes -50 to 350, and a point offset of 10 makes it -60 to 340.
std::optional<rt::Rect> BitmapDataTexture::clipRectangle(double x, double y, double w, double h) const {
  if (!container) return std::nullopt;
  rt::Matrix toLocal = container->concatenatedMatrix();
  if (!toLocal.invert()) return std::nullopt;
  rt::BoundsBox box;
  for (const rt::Point& corner : {rt::Point(x, y), rt::Point(x + w, y), rt::Point(x + w, y + h), rt::Point(x, y + h)}) {
    const rt::Point local = toLocal.transformPoint(corner);
    box.add(local.x - offsetX, local.y - offsetY);
  }
  return box.rect();
}

void BitmapDataTexture::render(double x, double y, double w, double h) {
  if (!shape) return;
  if (shape->parent() != ownSprite.get()) ownSprite->addChild(shape);
  const std::optional<rt::Rect> clip = points && !points->empty() ? clipRectangle(x, y, w, h) : std::nullopt;
  Pieces pieces;
  if (clip) pieces = getVisibleSurfaces(*points, clip->left(), clip->top(), clip->right(), clip->bottom());
  // Clearing matters here: otherwise the last visible part would stay on screen after the polygon
  // has left the rectangle.
  if (pieces.empty()) {
    clearDrawing();
    return;
  }
  drawPolygons(pieces, offsetX, offsetY);
  clearPolygons(pieces);
}

void BitmapDataTexture::drawPolygons(const Pieces& pieces, double offX, double offY) {
  rt::Graphics& g = shape->graphics();
  g.clear();
  // The identity matrix ties the tiles to the shape's origin, so the pattern does not slide when
  // the clip moves.
  g.beginBitmapFill(bitmapData, rt::Matrix(), true, true);
  bool lineOn = false;
  // Changes the line style only when the state really changes, so a run of bordered edges shares
  // one style.
  auto line = [&](bool on) {
    if (on == lineOn) return;
    lineOn = on;
    if (on)
      g.lineStyle(borderThickness, borderColor, 1);
    else
      g.lineStyle();
  };
  for (const Piece& piece : pieces) {
    if (piece.empty()) continue;
    size_t first = 0;
    if (drawBorder && piece[0]) line(true);
    if (!piece[0]) {
      line(false);
      first = 1;
    }
    if (first >= piece.size() || !piece[first]) continue;
    const rt::Point start = *piece[first];
    g.moveTo(start.x + offX, start.y + offY);
    for (size_t i = first + 1; i < piece.size(); ++i) {
      if (piece[i]) g.lineTo(piece[i]->x + offX, piece[i]->y + offY);
      // The style set here applies to the next segment. After a marker the line is off, the
      // following lineTo runs without border, and the point it reaches turns the line on again.
      if (drawBorder) line(piece[i].has_value());
    }
    // Closes the piece in the style left by its last entry: a final marker keeps the closing side
    // bare, while a polygon wholly inside has none and is outlined all round.
    g.lineTo(start.x + offX, start.y + offY);
  }
  g.endFill();
}

void BitmapDataTexture::destroy() {
  clearDrawing();
  if (shape) shape->removeFromParent();
  points.reset();
  shape.reset();
  bitmapData.reset();
  container.reset();
}

// --- clipping ---------------------------------------------------------------

std::optional<rt::Point> BitmapDataTexture::segIntersection(double x1, double y1, double x2, double y2, double x3,
                                                            double y3, double x4, double y4) {
  return AF::segIntersection(x1, y1, x2, y2, x3, y3, x4, y4);
}

bool BitmapDataTexture::segIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                     double y4) {
  return AF::segIntersect(x1, y1, x2, y2, x3, y3, x4, y4);
}

bool BitmapDataTexture::recIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                     double y4) {
  return AF::recIntersect(x1, y1, x2, y2, x3, y3, x4, y4);
}

namespace {

// A point on the border counts as outside here, so an edge from the interior to it is treated as
// leaving and yields a crossing.
bool strictlyInside(const rt::Point& p, double x1, double y1, double x2, double y2) {
  return x1 < p.x && p.x < x2 && y1 < p.y && p.y < y2;
}

bool insideClosed(const rt::Point& p, double x1, double y1, double x2, double y2) {
  return x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2;
}

using Side = std::optional<rt::Point> (*)(const rt::Point&, const rt::Point&, double, double, double, double);

std::optional<rt::Point> leftSide(const rt::Point& a, const rt::Point& b, double x1, double y1, double x2, double y2) {
  return BitmapDataTexture::segIntersection(a.x, a.y, b.x, b.y, x1, y1, x1, y2);
}
std::optional<rt::Point> rightSide(const rt::Point& a, const rt::Point& b, double x1, double y1, double x2, double y2) {
  return BitmapDataTexture::segIntersection(a.x, a.y, b.x, b.y, x2, y1, x2, y2);
}
std::optional<rt::Point> topSide(const rt::Point& a, const rt::Point& b, double x1, double y1, double x2, double y2) {
  return BitmapDataTexture::segIntersection(a.x, a.y, b.x, b.y, x1, y1, x2, y1);
}
std::optional<rt::Point> bottomSide(const rt::Point& a, const rt::Point& b, double x1, double y1, double x2,
                                    double y2) {
  return BitmapDataTexture::segIntersection(a.x, a.y, b.x, b.y, x1, y2, x2, y2);
}

// Where the edge a-b crosses the rectangle's border: a vertical side chosen
// by the edge's direction, else a horizontal one.
std::optional<rt::Point> crossing(const rt::Point& a, const rt::Point& b, bool towardsRight, bool towardsTop,
                                  double x1, double y1, double x2, double y2) {
  // In a rectangle from 0 to 10, the edge from (5,5) to (9,-5) heads right and up: it misses the
  // right side and hits the top at (7,0).
  std::optional<rt::Point> hit = towardsRight ? rightSide(a, b, x1, y1, x2, y2) : leftSide(a, b, x1, y1, x2, y2);
  if (!hit) hit = towardsTop ? topSide(a, b, x1, y1, x2, y2) : bottomSide(a, b, x1, y1, x2, y2);
  return hit;
}

const rt::Point& lastPoint(const BitmapDataTexture::Piece& chain) {
  // The entry before the final marker.
  return *chain[chain.size() - 2];
}

}  // namespace

// Returns the visible part of one edge without ever adding p2 when that is inside, because the
// next edge contributes it as its own p1. For a rectangle from 0 to 10, the edge from (-5,5) to
// (5,5) gives just (0,5), and one from (-5,5) to (15,5) gives (0,5) and (10,5).
std::vector<rt::Point> BitmapDataTexture::segWithRecIntersect(const rt::Point& p1, const rt::Point& p2, double x1,
                                                              double y1, double x2, double y2) {
  if ((p1.x < x1 && p2.x < x1) || (p1.x > x2 && p2.x > x2) || (p1.y < y1 && p2.y < y1) || (p1.y > y2 && p2.y > y2))
    return {};
  const bool in1 = strictlyInside(p1, x1, y1, x2, y2);
  const bool in2 = strictlyInside(p2, x1, y1, x2, y2);
  if (in1) {
    if (in2) return {p1};
    // Leaving: the side ahead of the edge.
    std::optional<rt::Point> exit = crossing(p1, p2, p2.x > p1.x, p2.y < p1.y, x1, y1, x2, y2);
    if (!exit) return {p1};
    return {p1, *exit};
  }
  if (in2) {
    // Entering: the side behind the edge.
    std::optional<rt::Point> entry = crossing(p1, p2, p1.x > p2.x, p1.y < p2.y, x1, y1, x2, y2);
    if (!entry) return {};
    return {*entry};
  }
  // Passing through: the nearest and the farthest hit. A corner counts on
  // both of its sides; hits that all lie within about a pixel of each
  // other (touching a corner, cutting it by a sliver) give nothing.
  std::vector<rt::Point> hits;
  for (Side side : {leftSide, rightSide, topSide, bottomSide})
    if (std::optional<rt::Point> hit = side(p1, p2, x1, y1, x2, y2)) hits.push_back(*hit);
  if (hits.size() < 2) return {};
  auto byDistance = [&](const rt::Point& a, const rt::Point& b) {
    return rt::Point::distance(p1, a) < rt::Point::distance(p1, b);
  };
  const rt::Point nearest = *std::min_element(hits.begin(), hits.end(), byDistance);
  const rt::Point farthest = *std::max_element(hits.begin(), hits.end(), byDistance);
  // Rounding decides borderline cuts: distances 5.5 and 7.4 become 6 and 7 and are dropped, while
  // 5.4 and 6.6 become 5 and 7 and are kept.
  const double d1 = rt::roundHalfUp(rt::Point::distance(p1, nearest));
  const double d2 = rt::roundHalfUp(rt::Point::distance(p1, farthest));
  if (std::abs(d1 - d2) <= 1) return {};
  return {nearest, farthest};
}

// Walks the polygon once and collects chains, each a run of visible outline from where it enters
// the rectangle to where it leaves. Chains are then joined where they bound the same area, and
// closed along the rectangle.
BitmapDataTexture::Pieces BitmapDataTexture::getVisibleSurfaces(const PointList& P, double x1, double y1, double x2,
                                                                double y2) const {
  if (P.empty()) return {};
  if (x2 < startX || x1 > endX || y2 < startY || y1 > endY) return {};
  const size_t n = P.size();

  size_t start = 0;
  bool allInside = true;
  // Starts the walk just after the last vertex that is not strictly inside. Its first edge
  // therefore comes from outside, and no chain is split by the wrap from the last vertex to the
  // first.
  for (size_t i = n; i-- > 0;) {
    if (!strictlyInside(P[i], x1, y1, x2, y2)) {
      start = (i + 1) % n;
      allInside = false;
      break;
    }
  }
  if (allInside) {
    Piece whole(P.begin(), P.end());
    return {whole};
  }

  Pieces chains;
  std::optional<Piece> open;
  auto closeOpen = [&] {
    // Marks that what follows the exit runs along the rectangle. lastPoint also depends on this
    // final marker.
    open->push_back(std::nullopt);
    chains.push_back(std::move(*open));
    open.reset();
  };
  for (size_t k = 0; k < n; ++k) {
    const size_t i2 = (start + k) % n;
    const size_t i1 = (i2 + n - 1) % n;
    std::vector<rt::Point> part = segWithRecIntersect(P[i1], P[i2], x1, y1, x2, y2);
    if (part.empty()) {
      if (open) closeOpen();
      continue;
    }
    if (!open) open.emplace();
    // An edge coming from outside starts a new visible run even when the previous edge was visible
    // too. A vertex exactly on the border keeps the chain going.
    if (!insideClosed(P[i1], x1, y1, x2, y2) && !open->empty()) {
      closeOpen();
      open.emplace();
    }
    Piece entries(part.begin(), part.end());
    moveToVector(*open, entries);
  }
  if (open) closeOpen();

  joinPolygons(chains, x1, y1, x2, y2);

  if (chains.empty()) {
    // No outline is visible, so the rectangle lies either wholly in the polygon or wholly out of
    // it, and its centre settles which. The markers keep the full rectangle free of border lines.
    if (!pointInsidePolygon(P, (x1 + x2) / 2, (y1 + y2) / 2)) return {};
    return {Piece{std::nullopt, rt::Point(x1, y1), std::nullopt, rt::Point(x2, y1), std::nullopt, rt::Point(x2, y2),
                  std::nullopt, rt::Point(x1, y2), std::nullopt}};
  }

  for (Piece& chain : chains) {
    if (chain.back()) chain.push_back(std::nullopt);
    // Copies, not references: adding corners can reallocate the chain.
    const rt::Point from = lastPoint(chain);
    const rt::Point to = *chain.front();
    addPointsAroundRec(chain, from, to, x1, y1, x2, y2);
  }
  return chains;
}

// Goes from the last pair to the first, so erasing a chain leaves the indexes still to be visited
// valid, and a chain that has absorbed its successor can itself be joined to the one before.
void BitmapDataTexture::joinPolygons(Pieces& chains, double x1, double y1, double x2, double y2) {
  for (size_t i = chains.size(); i-- > 1;) {
    Piece& from = chains[i - 1];
    Piece& to = chains[i];
    if (!belongToOtherPoly(from, to, x1, y1, x2, y2)) continue;
    const rt::Point end = lastPoint(from);
    const rt::Point next = *to.front();
    addPointsAroundRec(from, end, next, x1, y1, x2, y2);
    moveToVector(from, to);
    chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Projects three points onto a circle around the rectangle's centre and takes the sign of the
// triangle's area. Negative means clockwise with y pointing down: going clockwise from the end of
// the first chain, the start of the second comes before the first chain's own start, so the two
// belong together.
bool BitmapDataTexture::belongToOtherPoly(const Piece& from, const Piece& to, double x1, double y1, double x2,
                                          double y2) {
  const double cx = (x1 + x2) / 2;
  const double cy = (y1 + y2) / 2;
  auto direction = [&](const rt::Point& p) {
    const double a = std::atan2(p.y - cy, p.x - cx);
    return rt::Point(100 * std::cos(a), 100 * std::sin(a));
  };
  const rt::Point s1 = direction(*from.front());
  const rt::Point e1 = direction(lastPoint(from));
  const rt::Point s2 = direction(*to.front());
  const double turn = (e1.x - s1.x) * (e1.y + s1.y) + (s2.x - e1.x) * (s2.y + e1.y) + (s1.x - s2.x) * (s1.y + s2.y);
  return turn < 0;
}

// Walks clockwise along the border, adding each corner passed with a marker. From (4,0) to (10,6)
// in a rectangle from 0 to 10 it adds only (10,0). From (6,0) to (4,0) the target is behind on the
// same side, so all four corners are added, which is also the limit of the loop.
void BitmapDataTexture::addPointsAroundRec(Piece& chain, const rt::Point& from, const rt::Point& to, double x1,
                                           double y1, double x2, double y2) {
  const int toSide = getPointSideInRectangle(to, x1, y1, x2, y2);
  int side = getPointSideInRectangle(from, x1, y1, x2, y2);
  rt::Point p = from;
  for (int step = 0; step < 4; ++step) {
    if (side == toSide) {
      const bool ahead = (side == 0 && p.x < to.x) || (side == 1 && p.y < to.y) || (side == 2 && p.x > to.x) ||
                         (side == 3 && p.y > to.y);
      if (ahead) return;
    }
    // The corner at the clockwise end of the side.
    static constexpr bool kRight[] = {true, true, false, false};
    static constexpr bool kBottom[] = {false, true, true, false};
    const rt::Point corner(kRight[side] ? x2 : x1, kBottom[side] ? y2 : y1);
    // A chain that enters or leaves exactly through a corner: the walk ends
    // on arriving there, not one round later.
    if (corner == to) return;
    p = corner;
    chain.push_back(p);
    chain.push_back(std::nullopt);
    side = (side + 1) % 4;
  }
}

// Numbers the nearest side clockwise: 0 top, 1 right, 2 bottom, 3 left. Nearness rather than
// equality absorbs rounding in computed crossings. A tie, as at a corner, goes to the top or
// bottom.
int BitmapDataTexture::getPointSideInRectangle(const rt::Point& p, double x1, double y1, double x2, double y2) {
  const bool nearLeft = std::abs(p.x - x1) < std::abs(p.x - x2);
  const double dx = nearLeft ? std::abs(p.x - x1) : std::abs(p.x - x2);
  const bool nearTop = std::abs(p.y - y1) < std::abs(p.y - y2);
  const double dy = nearTop ? std::abs(p.y - y1) : std::abs(p.y - y2);
  if (dx < dy) return nearLeft ? 3 : 1;
  return nearTop ? 0 : 2;
}

// Even-odd test: counts the edges crossed to the left of the point. The half-open comparison of y
// counts a vertex shared by two edges once and skips horizontal edges, which would divide by zero.
bool BitmapDataTexture::pointInsidePolygon(const PointList& P, double x, double y) {
  bool inside = false;
  const size_t n = P.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const rt::Point& a = P[i];
    const rt::Point& b = P[j];
    if (((a.y < y && b.y >= y) || (b.y < y && a.y >= y)) && (a.x <= x || b.x <= x) &&
        a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x) < x)
      inside = !inside;
  }
  return inside;
}

// Appends and leaves the source empty, so joinPolygons can erase it afterwards.
void BitmapDataTexture::moveToVector(Piece& to, Piece& from) {
  to.insert(to.end(), from.begin(), from.end());
  from.clear();
}
