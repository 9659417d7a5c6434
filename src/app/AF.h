// Static helpers every layer calls: colour offsets and filters, boxes and
// circles, rasterising clips, named debug drawings, unique ids, exact class
// tests, deep copies, rounding, random pools, small debug texts, angles,
// points and polygon geometry.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <type_traits>
#include <vector>

#include "codec/value.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/sprite.h"
#include "runtime/display/text_field.h"
#include "runtime/filters.h"
#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"

class AF {
 public:
  AF() = delete;

  // --- colour and filters --------------------------------------------------
  // Colour offsets are round(255 x fraction), halves upwards; these replace
  // the target's whole colour transform (multipliers 1, alpha offset 0).

  // Not limited: 2 gives 510, a negative brightness darkens.
  static void setBrightness(rt::DisplayObject& target, double brightness = 0);
  // Each fraction is limited to -1 .. 1; one that is not a number gives 0.
  static void addColor(rt::DisplayObject& target, double red = 0, double green = 0, double blue = 0);
  // Appended after the filters already there.
  static void addBlur(rt::DisplayObject& target, double amount = 2, int32_t quality = 1);
  // The filter list becomes exactly this one colour-matrix filter.
  static void addAdjustColor(rt::DisplayObject& target, int32_t brightness = 0, int32_t contrast = 0,
                             int32_t saturation = 0, int32_t hue = 0);
  static rt::ColorMatrixFilter getColorMatrixFilter(int32_t brightness = 0, int32_t contrast = 0,
                                                    int32_t saturation = 0, int32_t hue = 0);
  static void removeFilters(rt::DisplayObject& target);

  // ARGB of the object's pixel at (x, y) of its own coordinates, lower-case
  // hexadecimal without leading zeros ("0" where nothing is drawn).
  static std::string getColorUnderPoint(const rt::DisplayObject& object, double x, double y);
  // Nothing is limited: a channel above 255 runs into its neighbour.
  static uint32_t getRGBToUint(int32_t r, int32_t g, int32_t b);
  // "0x" and two upper-case digits per channel (more above 255).
  static std::string getRGBToString(int32_t r, int32_t g, int32_t b);
  static int32_t getRedFromUint(uint32_t color) { return static_cast<int32_t>((color >> 16) & 255); }
  static int32_t getGreenFromUint(uint32_t color) { return static_cast<int32_t>((color >> 8) & 255); }
  static int32_t getBlueFromUint(uint32_t color) { return static_cast<int32_t>(color & 255); }

  // --- rasterising and shapes -----------------------------------------------

  // The clip that getBitmapFromMC makes: it holds its bitmap as bitObj.
  class BitmapClip : public rt::MovieClip {
   public:
    std::shared_ptr<rt::Bitmap> bitObj;
  };

  // The clip's content (its own transform left out) drawn into a picture of
  // its displayed size plus extendBounds, in a new clip placed where the
  // source is. Centred, the clip's origin is taken as its middle.
  static std::shared_ptr<BitmapClip> getBitmapFromMC(const rt::DisplayObject& clip, bool centered = false,
                                                     bool smooth = false, double extendBounds = 5);
  static void removeBitmapFromMC(BitmapClip& wrapper);
  static std::shared_ptr<rt::Bitmap> getBitmapOnly(const rt::DisplayObject& clip, bool smooth = false);
  // The picture repeated and smoothed from the sprite's origin, filling the
  // path through the points (each moved by the offset).
  static std::shared_ptr<rt::Sprite> createBitmapPolygon(const std::vector<rt::Point>& points,
                                                         std::shared_ptr<const rt::PixelBuffer> picture,
                                                         bool drawBorder = false, double borderThickness = 1,
                                                         uint32_t borderColor = 0, double offX = 0, double offY = 0);

  // regPointX: "left", "right" or "center"; regPointY: "top", "bottom" or
  // "center"; any other word places the box from 0.
  static std::shared_ptr<rt::Sprite> getBox(double width, double height, std::string_view regPointX = "center",
                                            std::string_view regPointY = "center", uint32_t color = 0x999999,
                                            uint32_t lineColor = 0, double lineThickness = 1);
  // Draws into clip (a new clip when null), cleared first unless told not to.
  static std::shared_ptr<rt::Sprite> redrawBox(std::shared_ptr<rt::Sprite> clip, double width, double height,
                                               std::string_view regPointX = "center",
                                               std::string_view regPointY = "center", uint32_t color = 0x999999,
                                               uint32_t lineColor = 0, double lineThickness = 1,
                                               bool clearPrevious = true);
  static std::shared_ptr<rt::Sprite> getCircle(double radius, uint32_t color = 0x999999, uint32_t lineColor = 0,
                                               double lineThickness = 1, double alpha = 1, double lineAlpha = 1);
  static std::shared_ptr<rt::Sprite> redrawCircle(std::shared_ptr<rt::Sprite> clip, double radius = 10,
                                                  uint32_t color = 0x999999, uint32_t lineColor = 0,
                                                  double lineThickness = 1, double alpha = 1, double lineAlpha = 1,
                                                  bool clearPrevious = true);

  // --- named debug drawings ---------------------------------------------------
  // Each container keeps its own table of named drawings, texts and buttons.
  // The drawings give the empty name to the shared clip "_NoClear_", which is
  // never cleared, so drawings under it pile up. A name that holds a text
  // field draws nothing (drawMark and drawRectangle then give null).

  using Container = std::shared_ptr<rt::DisplayObjectContainer>;
  using ButtonCallback = std::function<void(const codec::Value&)>;

  static std::shared_ptr<rt::Sprite> drawMark(const Container& container, std::string_view name, double x,
                                              double y, double size = 10, uint32_t lineColor = 0,
                                              double lineThickness = 1, double lineAlpha = 1);
  static std::shared_ptr<rt::Sprite> drawRectangle(const Container& container, std::string_view name,
                                                   const rt::Point& p1, const rt::Point& p2,
                                                   uint32_t color = 0x999999, uint32_t lineColor = 0,
                                                   double lineThickness = 1, double alpha = 0, double lineAlpha = 1);
  static void drawLine(const Container& container, std::string_view name, const rt::Point& p1, const rt::Point& p2);
  static void drawCircle(const Container& container, std::string_view name, double x, double y, double radius,
                         double alpha = 1);
  static void drawPolygon(const Container& container, std::string_view name, const std::vector<rt::Point>& points,
                          double offsetX = 0, double offsetY = 0, uint32_t color = 0x999999, uint32_t lineColor = 0,
                          double lineThickness = 1, double alpha = 0.2, double lineAlpha = 1);
  // A text centred on (x, y); the name is used as it is.
  static void drawText(const Container& container, std::string_view name, std::string_view text, double x,
                       double y, uint32_t textColor = 0, bool haveBackground = false,
                       uint32_t backgroundColor = 0x999999);
  // The name as a clickable text; a click calls callback(arg).
  static void drawButton(const Container& container, std::string_view name, double x, double y,
                         ButtonCallback callback, codec::Value arg, uint32_t backgroundColor = 0x999999);
  // Removes whatever the name holds.
  static void drawClear(const Container& container, std::string_view name);

  // --- texts and children -------------------------------------------------------

  // Every frame's first text field takes the text; the clip is left stopped
  // on its last frame.
  static void setTextInReel(rt::MovieClip& clip, std::string_view text);
  // The first text field of each state (up, over, down) takes the text.
  static void setTextInButton(const std::shared_ptr<rt::DisplayObject>& upState,
                              const std::shared_ptr<rt::DisplayObject>& overState,
                              const std::shared_ptr<rt::DisplayObject>& downState, std::string_view text);
  static std::shared_ptr<rt::TextField> findTextFieldByText(const rt::DisplayObjectContainer& container,
                                                            std::string_view text);
  // Positions of the children name0, name1, ... up to the first missing one,
  // offset by the clip's position; none when all of name0 .. name100 exist.
  static std::optional<std::vector<rt::Point>> scanMCPoints(const rt::DisplayObjectContainer& clip,
                                                            std::string_view name);
  // Every click on the container traces the pointer in the clicked object's
  // coordinates.
  static void setTraceCoordinatesOnClick(rt::DisplayObjectContainer& container);

  // --- identifiers, classes and copies ---------------------------------

  // Time in ms, a per-run counter and a random number, each in base 36,
  // joined by "-" and upper-cased: unique within a run.
  static std::string getUniqueID();

  // The exact class of an object; compare with typeid(SomeClass). A base
  // class never matches.
  template <class T>
    requires std::is_polymorphic_v<T>
  static std::type_index getClassFromObject(const T& object) {
    return typeid(object);
  }
  template <class T>
  static std::type_index getClassFromObject(const std::shared_ptr<T>& object) {
    if (!object) return typeid(void);
    return typeid(*object);
  }
  // A data value's class name: "Object", "Array", "Vector.<T>", a class name.
  static std::string getClassFromObject(const codec::Value& object) { return object.className(); }

  // A copy that shares nothing with its source: aliasing and cycles are
  // kept, class instances come back as plain records.
  static codec::Value getObjectCopy(const codec::Value& value);

  // True at the first element that is null or absent (a hole counts).
  static bool anyNull(const codec::Value& list);
  // The same for collaborators held by pointer.
  static bool anyNull(std::initializer_list<const void*> pointers);

  // --- numbers -----------------------------------------------------------
  // Every rounding here takes halves upwards (2.5 -> 3, -2.5 -> -2).

  static double getRoundedNumber(double n, int32_t decimalPlaces);
  // The nearest multiple of roundTo.
  static double round(double n, double roundTo = 10);
  static double roundByResolution(double n, double resolution = 0.5);
  // As roundByResolution, with the representation error cleared at 7
  // decimals (three steps of 0.1 give exactly 0.3).
  static double roundByResolutionFixed(double n, double resolution = 0.5);
  static constexpr double roundErrorFix = 10000000;

  // The next number of a shuffled pool of 0 .. n-1, refilled when empty so
  // that a run of n calls gives each number once and no number comes twice
  // in a row across a refill. NaN when n is not a positive whole number.
  static double takeRandomNumber(double n);
  static double randomMinMax(double min, double max);
  // Random order, in place. Does nothing to what is not a list.
  static void shuffleArray(const codec::Value& list);
  // First index of an element under loose equality; NaN when absent.
  static double findElementIndex(const codec::Value& list, const codec::Value& element);

  // --- debug texts -------------------------------------------------------

  static void printObjectTree(const codec::Value& value, std::string_view name = "",
                              std::string_view tabSpace = "");
  static std::string getJSON(const codec::Value& value);
  static std::string getSymbolString(int32_t count, std::string_view symbol = " ");
  static std::string getTuple(int32_t n);
  static double getLogX(double value, double base = 10);

  // --- the platform ----------------------------------------------------------

  // Opens the address in a new browser window ("_blank"). Only http and
  // https addresses are opened; anything else is refused with a trace.
  static void openURL(std::string_view url);

  // What an instance would print as.
  static std::string toString() { return "Additional Functions"; }

  // --- distances, transforms and angles ----------------------------------

  static double distance(double dx, double dy);
  // PDes may be PRef: the source is read first. Allocates nothing.
  static void matrixTransformPoint(const rt::Matrix& M, rt::Point& PDes, const rt::Point& PRef);
  static void matrixDeltaTransformPoint(const rt::Matrix& M, rt::Point& PDes, const rt::Point& PRef);
  // From the coordinates of one display object into another's, through the stage.
  static rt::Point localToLocal(const rt::Point& point, const rt::DisplayObject& from, const rt::DisplayObject& to);

  // angle1 - angle2 brought into -pi .. pi (both ends occur).
  static double angleDifferenceRad(double angle1, double angle2);
  // The same in degrees, -180 .. 180, through radians.
  static double angleDifferenceDeg(double angle1, double angle2);
  // Inside the arc around the plain mean of the two ends, ends included.
  static bool angleInRangeRad(double angle, double angleRangeStart, double angleRangeEnd);

  // --- segments and polygons ---------------------------------------------
  // A polygon here is a polyline: edge i joins point i-1 to point i, and a
  // closed outline repeats its first point at the end.

  struct IntersectDistance {
    int32_t edgeIndex;  // index of the edge's end point
    double distance;
    double x;
    double y;
  };
  // Nearest crossing of the ray from start at angle with an edge, ahead of
  // start; none when no edge is crossed.
  static std::optional<IntersectDistance> getIntersectDistance(const rt::Point& start, double angle,
                                                               const std::vector<rt::Point>& polygonPoints,
                                                               double offsetX = 0, double offsetY = 0);
  // Segments touching at an end cross; parallel and collinear ones never do.
  static std::optional<rt::Point> segIntersection(double x1, double y1, double x2, double y2, double x3,
                                                  double y3, double x4, double y4);
  static bool segIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                           double y4);
  // The segment against the four sides of the rectangle with corners
  // (x3, y3) and (x4, y4); a segment wholly inside gives false.
  static bool recIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                           double y4);
  // (x, y) relative to (minX, minY), the polygon's least corner; odd count
  // of crossed edges.
  static bool pointInsidePolygon(const std::vector<rt::Point>& P, double minX, double minY, double x,
                                 double y);
  // Least distance from the point to an edge; the largest finite real for
  // fewer than two points.
  static double getPointDistanceFromPolygon(const rt::Point& point, const std::vector<rt::Point>& polygonPoints,
                                            double offsetX = 0, double offsetY = 0);
  // Intersection of two closed polygons, coordinates rounded to whole
  // numbers, each read with the even-odd rule; empty when they do not
  // overlap. Throws rt::Error for a coordinate too large to clip.
  static std::vector<std::vector<rt::Point>> getPolygonIntersections(const std::vector<rt::Point>& subjectPolygon,
                                                                     const std::vector<rt::Point>& clipPolygon);

  // --- source of chance ---------------------------------------------------
  // The runtime's clock and random source serve by default. Tests script the
  // draws (a uniform real from [0, 1)); an empty function restores the default.
  static void setRandom(std::function<double()> random);
  // Forgets the id counter, the random pools and the named drawings; for tests.
  static void resetStateForTests();

 private:
  static void clearDebugDrawings();
};
