// One polygon filled with a repeating, smoothed bitmap, optionally outlined
// along its own edges, redrawn every frame clipped to a rectangle of the
// stage so that only what lies inside it is drawn. It keeps one sprite of
// its own inside the container it is given and draws into one shape in it.
//
// The clipping (getVisibleSurfaces and its helpers) turns the polygon and
// an axis-aligned rectangle into closed pieces; within a piece a no-border
// marker between two points means that segment runs along the rectangle
// and gets no border line.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/display_object.h"
#include "runtime/display/sprite.h"
#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"

class BitmapDataTexture {
 public:
  using PointList = std::vector<rt::Point>;
  // A point, or the no-border marker (empty).
  using Entry = std::optional<rt::Point>;
  using Piece = std::vector<Entry>;
  using Pieces = std::vector<Piece>;

  // A mask has no effect.
  BitmapDataTexture(std::shared_ptr<rt::DisplayObjectContainer> container, double width, double height,
                    rt::PixelBufferPtr bitmap = nullptr, bool smooth = true,
                    std::shared_ptr<rt::DisplayObject> mask = nullptr);

  // Kept by reference, implicitly closed, expected clockwise on screen.
  void setPointList(std::shared_ptr<PointList> points, double offsetX = 0, double offsetY = 0);
  void setPointOffset(double offsetX = 0, double offsetY = 0, double offsetR = 0);
  void setBitmapData(rt::PixelBufferPtr bitmap, bool smooth);
  void setWidthAndHeight(double width, double height);
  void setMask(const std::shared_ptr<rt::DisplayObject>& mask) {}
  // Throws rt::Error without a point list. The two offsets take no part.
  void setBorderLine(double borderOffsetX, double borderOffsetY, int thickness = 1, uint32_t color = 0);
  void removeBorder();
  bool borderExist() const { return drawBorder; }
  int getBorderThickness() const { return borderThickness; }
  uint32_t getBorderColor() const { return borderColor; }
  void setBitmapOffsetX(int amount) { bitmapOffsetX = amount; }
  void setBitmapOffsetY(int amount) { bitmapOffsetY = amount; }
  int getBitmapDataWidth() const { return bitmapData ? bitmapData->width() : 0; }
  int getBitmapDataHeight() const { return bitmapData ? bitmapData->height() : 0; }

  // Redraws the part of the polygon inside the stage rectangle (x, y is its
  // top-left corner, in stage coordinates). Nothing after destroy.
  void render(double x, double y, double width, double height);
  static void clearPolygons(Pieces& pieces) { pieces.clear(); }
  void destroy();

  // The rectangle, in the polygon's own coordinates, that covers the stage
  // rectangle however the chain above the container is moved, scaled or
  // turned; none when the chain collapses to nothing.
  std::optional<rt::Rect> clipRectangle(double x, double y, double width, double height) const;

  // --- clipping ---
  Pieces getVisibleSurfaces(const PointList& points, double x1, double y1, double x2, double y2) const;
  static std::vector<rt::Point> segWithRecIntersect(const rt::Point& p1, const rt::Point& p2, double x1, double y1,
                                                    double x2, double y2);
  static std::optional<rt::Point> segIntersection(double x1, double y1, double x2, double y2, double x3, double y3,
                                                  double x4, double y4);
  static void joinPolygons(Pieces& chains, double x1, double y1, double x2, double y2);
  static bool belongToOtherPoly(const Piece& from, const Piece& to, double x1, double y1, double x2, double y2);
  static void addPointsAroundRec(Piece& chain, const rt::Point& from, const rt::Point& to, double x1, double y1,
                                 double x2, double y2);
  static int getPointSideInRectangle(const rt::Point& p, double x1, double y1, double x2, double y2);
  static bool pointInsidePolygon(const PointList& points, double x, double y);
  static void moveToVector(Piece& to, Piece& from);

  // --- the earlier clip, kept for comparison ---
  void tracePolygonDrawFunction() const;
  PointList getVisibleSurfaceOld(const PointList& points, double x1, double y1, double x2, double y2) const;
  std::optional<PointList> getAllPolygon(const PointList& points, double x1, double y1, double x2, double y2) const;
  void drawPolygonOld(const PointList& points, double offX, double offY);
  static bool pointInsidePolygonOld(const PointList& points, double minX, double minY, double x, double y);
  static bool pointIntersect(const PointList& points, size_t i, double x1, double y1, double x2, double y2,
                             bool forward);
  static bool recIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
  static bool segIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

  const std::shared_ptr<rt::Sprite>& getSprite() const { return ownSprite; }
  const std::shared_ptr<rt::Shape>& getShape() const { return shape; }
  double getStartX() const { return startX; }
  double getStartY() const { return startY; }
  double getEndX() const { return endX; }
  double getEndY() const { return endY; }

 private:
  void drawPolygons(const Pieces& pieces, double offX, double offY);
  void clearDrawing();

  std::shared_ptr<rt::Shape> shape;
  std::shared_ptr<rt::DisplayObjectContainer> container;
  rt::PixelBufferPtr bitmapData;
  bool smooth = true;
  double width = 0;
  double height = 0;
  std::shared_ptr<PointList> points;
  rt::PixelBufferPtr lineBitmap;
  double startX = 0, startY = 0, endX = 0, endY = 0;
  double offsetX = 0, offsetY = 0, offsetR = 0;
  bool drawBorder = false;
  int borderThickness = 1;
  uint32_t borderColor = 0;
  int bitmapOffsetX = 0;
  int bitmapOffsetY = 0;
  std::shared_ptr<rt::Sprite> ownSprite;
};
