/*
 * Exercises the plane geometry helpers of AF: distances, matrix transforms, angle arithmetic, and
 * segment, ray and polygon queries. Several tests walk a table of inputs and expected results in
 * one loop, while single calls probe exact ends, offsets and lists too short to form an edge. The
 * tests share no state that changes, only a constant square, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "app/AF.h"
#include "runtime/error.h"

namespace {

constexpr double kPi = std::numbers::pi;
using Points = std::vector<rt::Point>;

// The first point is repeated at the end so that the list itself holds all four edges.
// pointInsidePolygon adds no closing edge of its own, as the open square further down shows.
const Points kClosedSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

TEST(AFGeometry, DistanceAndTransforms) {
  EXPECT_EQ(AF::distance(3, 4), 5);
  EXPECT_EQ(AF::distance(-3, -4), 5);

  rt::Matrix m(2, 1, -1, 3, 10, 20);
  rt::Point source(4, 5);
  rt::Point out;
  AF::matrixTransformPoint(m, out, source);
  // x is 2 * 4 - 1 * 5 + 10 = 13 and y is 1 * 4 + 3 * 5 + 20 = 39.
  EXPECT_EQ(out, rt::Point(2 * 4 - 5 + 10, 4 + 15 + 20));
  rt::Point inPlace(4, 5);
  // Source and target are one point here, so both coordinates must be read before either is
  // written. Storing x = 13 first would make y 13 + 15 + 20 = 48.
  AF::matrixTransformPoint(m, inPlace, inPlace);
  EXPECT_EQ(inPlace, out);

  rt::Point delta(4, 5);
  AF::matrixDeltaTransformPoint(m, delta, delta);
  // The delta form leaves out the translation: 13 - 10 = 3 and 39 - 20 = 19.
  EXPECT_EQ(delta, rt::Point(3, 19));
}

TEST(AFGeometry, AngleDifferenceAcrossTheWrap) {
  struct Case {
    double a1, a2, expected;
  };
  // The expected value is a1 - a2, brought between -pi and pi by whole turns. For 3 and -3 the
  // difference 6 is above pi, so one turn comes off.
  const Case radians[] = {
      {0.1, 2 * kPi - 0.1, 0.2},
      {2 * kPi - 0.1, 0.1, -0.2},
      {kPi, 0, kPi},
      {-kPi, 0, -kPi},
      {3, -3, 6 - 2 * kPi},
      {7 * kPi + 0.5, 0, 0.5 - kPi},
      {1, 1, 0},
  };
  for (const Case& c : radians) EXPECT_NEAR(AF::angleDifferenceRad(c.a1, c.a2), c.expected, 1e-12) << c.a1 << ", " << c.a2;
  // Both ends of the range occur exactly.
  EXPECT_EQ(AF::angleDifferenceRad(kPi, 0), kPi);
  EXPECT_EQ(AF::angleDifferenceRad(-kPi, 0), -kPi);

  const Case degrees[] = {
      {350, 10, -20}, {10, 350, 20}, {180, 0, 180}, {0, 180, -180}, {720 + 45, 0, 45}, {-170, 170, 20},
  };
  for (const Case& c : degrees) EXPECT_NEAR(AF::angleDifferenceDeg(c.a1, c.a2), c.expected, 1e-12) << c.a1 << ", " << c.a2;
  // Compared exactly, since the tolerance above would accept a value just past the half turn.
  EXPECT_EQ(AF::angleDifferenceDeg(180, 0), 180);
  EXPECT_EQ(AF::angleDifferenceDeg(0, 180), -180);
}

TEST(AFGeometry, AngleInRange) {
  const double deg = kPi / 180;
  struct Case {
    double angle, start, end;
    bool expected;
  };
  // Both ends count as inside. For 350 and 10 degrees the mean is 180, so the arc runs the long
  // way from 10 to 350.
  const Case cases[] = {
      {kPi / 4, 0, kPi / 2, true},    {0, 0, kPi / 2, true},          {kPi / 2, 0, kPi / 2, true},
      {-0.1, 0, kPi / 2, false},      {kPi / 2 + 0.1, 0, kPi / 2, false},
      // The arc is always around the plain mean of the two ends.
      {180 * deg, 350 * deg, 10 * deg, true}, {0, 350 * deg, 10 * deg, false},
  };
  for (const Case& c : cases) EXPECT_EQ(AF::angleInRangeRad(c.angle, c.start, c.end), c.expected) << c.angle;
}

TEST(AFGeometry, Segments) {
  struct Case {
    double x1, y1, x2, y2, x3, y3, x4, y4;
    bool crosses;
  };
  // A shared end point counts as a crossing, but parallel or overlapping segments, which have no
  // single meeting point, do not.
  const Case cases[] = {
      {0, 0, 10, 10, 0, 10, 10, 0, true},    // an X
      {0, 0, 10, 0, 10, 0, 10, 10, true},    // meet only at an end point
      {0, 0, 10, 0, 5, 0, 15, 0, false},     // collinear and overlapping
      {0, 0, 10, 0, 0, 1, 10, 1, false},     // parallel
      {0, 0, 10, 0, 11, -1, 11, 1, false},   // would cross beyond the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AF::segIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.crosses);
    EXPECT_EQ(AF::segIntersection(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4).has_value(), c.crosses);
  }
  auto p = AF::segIntersection(0, 0, 10, 10, 0, 10, 10, 0);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, rt::Point(5, 5));

  // Only the sides of the rectangle count, so a segment wholly within it gives false just like one
  // outside.
  EXPECT_TRUE(AF::recIntersect(-5, 5, 5, 5, 0, 0, 10, 10));    // enters through a side
  EXPECT_TRUE(AF::recIntersect(-5, 5, 15, 5, 10, 10, 0, 0));   // corners in either order
  EXPECT_FALSE(AF::recIntersect(2, 2, 8, 8, 0, 0, 10, 10));    // wholly inside
  EXPECT_FALSE(AF::recIntersect(20, 0, 20, 10, 0, 0, 10, 10)); // outside
}

TEST(AFGeometry, PointInsidePolygonEdges) {
  // Dropping the repeated point removes the left edge from (0, 10) to (0, 0).
  const Points openSquare(kClosedSquare.begin(), kClosedSquare.end() - 1);
  const Points diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}};
  const Points ell = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}, {0, 0}};
  const Points farSquare = {{100, 200}, {110, 200}, {110, 210}, {100, 210}, {100, 200}};
  struct Case {
    const char* what;
    // The temporary empty list in the last row lives as long as the array, because brace
    // initialisation of an aggregate extends it.
    const Points& polygon;
    double minX, minY, x, y;
    bool inside;
  };
  // x and y are measured from the corner minX, minY: with the corner at (100, 200), the point 5, 5
  // stands for (105, 205). Of the two level edges, y = 0 belongs to the square and y = 10 does
  // not.
  const Case cases[] = {
      {"centre", kClosedSquare, 0, 0, 5, 5, true},
      {"closing edge missing", openSquare, 0, 0, 5, 5, false},
      {"right of the square", kClosedSquare, 0, 0, 15, 5, false},
      {"below", kClosedSquare, 0, 0, 5, 15, false},
      {"on the bottom edge", kClosedSquare, 0, 0, 5, 0, true},
      {"on the top edge", kClosedSquare, 0, 0, 5, 10, false},
      {"level with a vertex", diamond, 0, 0, 5, 5, true},
      {"in the notch of an L", ell, 0, 0, 7, 7, false},
      {"in the arm of an L", ell, 0, 0, 7, 2, true},
      {"box away from the origin", farSquare, 100, 200, 5, 5, true},
      {"empty list", Points{}, 0, 0, 5, 5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AF::pointInsidePolygon(c.polygon, c.minX, c.minY, c.x, c.y), c.inside) << c.what;
  }
}

TEST(AFGeometry, PointDistanceFromPolygon) {
  // Fewer than two points make no edge, so the result is the largest double.
  EXPECT_EQ(AF::getPointDistanceFromPolygon({5, 5}, {{1, 1}}), std::numeric_limits<double>::max());
  EXPECT_EQ(AF::getPointDistanceFromPolygon({5, 5}, {}), std::numeric_limits<double>::max());
  EXPECT_DOUBLE_EQ(AF::getPointDistanceFromPolygon({5, -3}, kClosedSquare), 3);
  EXPECT_DOUBLE_EQ(AF::getPointDistanceFromPolygon({13, 14}, kClosedSquare), 5);  // beyond a corner
  EXPECT_DOUBLE_EQ(AF::getPointDistanceFromPolygon({5, 5}, kClosedSquare), 5);
  EXPECT_DOUBLE_EQ(AF::getPointDistanceFromPolygon({3, 4}, {{0, 0}, {0, 0}}), 5);   // zero-length edge
  // The last two arguments move the polygon: its right side goes from 10 to 20, which is 5 short
  // of 25.
  EXPECT_DOUBLE_EQ(AF::getPointDistanceFromPolygon({25, 5}, kClosedSquare, 10, 0), 5);
}

TEST(AFGeometry, RayAgainstPolyline) {
  auto hit = AF::getIntersectDistance({5, 5}, 0, kClosedSquare);
  ASSERT_TRUE(hit);
  // edgeIndex is the index of the point that ends the edge: the side x = 10 runs from point 1 to
  // point 2.
  EXPECT_EQ(hit->edgeIndex, 2);
  EXPECT_NEAR(hit->distance, 5, 1e-9);
  EXPECT_NEAR(hit->x, 10, 1e-9);
  EXPECT_NEAR(hit->y, 5, 1e-9);

  // A quarter turn points towards larger y, so the ray meets the side y = 10, which ends at point
  // 3.
  auto down = AF::getIntersectDistance({5, 5}, kPi / 2, kClosedSquare);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->edgeIndex, 3);
  EXPECT_NEAR(down->y, 10, 1e-9);

  auto moved = AF::getIntersectDistance({5, 5}, 0, kClosedSquare, 2, 0);
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->x, 12, 1e-9);

  EXPECT_FALSE(AF::getIntersectDistance({20, 5}, 0, kClosedSquare));  // every edge behind
  EXPECT_FALSE(AF::getIntersectDistance({5, 5}, 0, {{1, 1}}));
}

TEST(AFGeometry, PolygonIntersections) {
  auto overlap = AF::getPolygonIntersections({{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                             {{5, 5}, {15, 5}, {15, 15}, {5, 15}});
  ASSERT_EQ(overlap.size(), 1u);
  Points corners = overlap[0];
  // The corner a result starts with and its direction are not checked, so corners are sorted
  // before they are compared.
  auto byXY = [](const rt::Point& a, const rt::Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  std::sort(corners.begin(), corners.end(), byXY);
  EXPECT_EQ(corners, (Points{{5, 5}, {5, 10}, {10, 5}, {10, 10}}));

  EXPECT_TRUE(AF::getPolygonIntersections({{0, 0}, {1, 0}, {1, 1}}, {{5, 5}, {6, 5}, {6, 6}}).empty());

  // Coordinates are rounded with halves going up before clipping.
  auto rounded = AF::getPolygonIntersections({{-0.5, -0.5}, {10.4, -0.5}, {10.4, 9.5}, {-0.5, 9.5}},
                                             {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}});
  // -0.5 becomes 0, while 10.4 and 9.5 both become 10. The second square covers all of it, so the
  // rounded first polygon comes back.
  ASSERT_EQ(rounded.size(), 1u);
  corners = rounded[0];
  std::sort(corners.begin(), corners.end(), byXY);
  EXPECT_EQ(corners, (Points{{0, 0}, {0, 10}, {10, 0}, {10, 10}}));

  // Even-odd: the middle of a pentagram is a hole.
  const Points star = {{0, -100}, {59, 81}, {-95, -31}, {95, -31}, {-59, 81}};
  // The outline goes twice round the centre, an even count, so nothing is filled there. The tip is
  // enclosed once and is filled.
  EXPECT_TRUE(AF::getPolygonIntersections(star, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}).empty());
  EXPECT_FALSE(AF::getPolygonIntersections(star, {{-5, -95}, {5, -95}, {5, -85}, {-5, -85}}).empty());
}

TEST(AFGeometry, PolygonIntersectionsRejectUnclippableCoordinates) {
  const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The bad value is an x in the first polygon and a y in the second, so both lists have to be
  // checked. 1e300 is finite, so looking for NaN and infinity alone would let it through.
  for (double bad : {1e300, -1e300, std::nan(""), HUGE_VAL}) {
    EXPECT_THROW(AF::getPolygonIntersections({{0, 0}, {bad, 0}, {10, 10}}, square), rt::Error);
    EXPECT_THROW(AF::getPolygonIntersections(square, {{0, 0}, {0, bad}, {10, 10}}), rt::Error);
  }
}

}  // namespace
