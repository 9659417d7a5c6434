// Static helpers every layer calls: unique ids, exact class tests, deep
// copies, rounding, random pools, small debug texts, angles, points and
// polygon geometry.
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
#include "runtime/geometry.h"

class AF {
 public:
  AF() = delete;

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

  // What an instance would print as.
  static std::string toString() { return "Additional Functions"; }

  // --- distances, transforms and angles ----------------------------------

  static double distance(double dx, double dy);
  // PDes may be PRef: the source is read first. Allocates nothing.
  static void matrixTransformPoint(const rt::Matrix& M, rt::Point& PDes, const rt::Point& PRef);
  static void matrixDeltaTransformPoint(const rt::Matrix& M, rt::Point& PDes, const rt::Point& PRef);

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
  // Forgets the id counter and the random pools; for tests.
  static void resetStateForTests();
};
