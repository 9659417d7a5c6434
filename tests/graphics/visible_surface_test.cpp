// The visible part of a textured polygon inside a clip rectangle: edges
// against the rectangle, joining and closing of the pieces, and where the
// border runs (no-border markers). All cases use the rectangle
// (0, 0)-(100, 100).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "graphics/BitmapDataTexture.h"
#include "runtime/display/sprite.h"

namespace {

using Entry = BitmapDataTexture::Entry;
using Piece = BitmapDataTexture::Piece;
using Pieces = BitmapDataTexture::Pieces;
using Points = std::vector<rt::Point>;

// An entry without a point marks that the line between its neighbours gets no border. At the end
// of a piece it speaks of the closing line back to the first point. In {(10, 0), M, (100, 0)} the
// line runs along the rectangle's side and not along an edge of the polygon.
const Entry M = std::nullopt;
Entry P(double x, double y) { return rt::Point(x, y); }

// Text for failure messages only. std::to_string prints six decimals, so two pieces that differ by
// less than that can look alike here and still fail the 1e-9 comparison.
std::string describe(const Pieces& pieces) {
  std::string out;
  for (const Piece& piece : pieces) {
    out.append("[");
    for (const Entry& e : piece) {
      if (e)
        out.append("(").append(std::to_string(e->x)).append(",").append(std::to_string(e->y)).append(")");
      else
        out.append("M");
    }
    out.append("]");
  }
  return out.empty() ? "none" : out;
}

::testing::AssertionResult samePieces(const Pieces& actual, const Pieces& expected) {
  // The order of the pieces and the entry each one starts with both count: the same outline begun
  // at another point is a mismatch. Sizes are compared before any indexing, and the loops stop at
  // the first difference.
  bool same = actual.size() == expected.size();
  for (size_t i = 0; same && i < actual.size(); ++i) {
    same = actual[i].size() == expected[i].size();
    for (size_t k = 0; same && k < actual[i].size(); ++k) {
      const Entry& a = actual[i][k];
      const Entry& b = expected[i][k];
      // Both entries must be points or both markers. This is checked first, so b is read as a
      // point only when a is one as well.
      same = a.has_value() == b.has_value() &&
             (!a || (std::abs(a->x - b->x) < 1e-9 && std::abs(a->y - b->y) < 1e-9));
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "actual " << describe(actual) << "\nexpected " << describe(expected);
}

// The polygon goes in twice, as the texture's own point list and as the argument, so the two agree
// in every case.
Pieces clip(const Points& points) {
  BitmapDataTexture texture(rt::Sprite::create(), 640, 480);
  texture.setPointList(std::make_shared<Points>(points));
  return texture.getVisibleSurfaces(points, 0, 0, 100, 100);
}

// Takes a copy, so the constant passed in keeps its order. The outline stays the same and only the
// direction it is walked in changes.
Points reversed(Points p) {
  std::reverse(p.begin(), p.end());
  return p;
}

// A polygon and the exact pieces expected of it; an empty list means that nothing is visible.
struct SurfaceCase {
  const char* name;
  Points polygon;
  Pieces expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SurfaceCase. Without it a failure would print the bytes of the struct.
void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

class VisibleSurfaces : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(VisibleSurfaces, Pieces) {
  const SurfaceCase& c = GetParam();
  EXPECT_TRUE(samePieces(clip(c.polygon), c.expected));
}

// Two of its edges cut the rectangle: the first at (0, 20) and (10, 0), the third at (100, 80) and
// (80, 100). The point order decides how these are joined, since the way along the rectangle runs
// top, right, bottom, left. In this order (10, 0) leads on to (100, 80) and gives one piece;
// reversed, each cut comes back to its own start and gives a corner triangle.
const Points kPentagon = {{-20, 60}, {40, -60}, {160, 20}, {60, 120}, {-40, 110}};
// Round the whole rectangle, with two notches reaching in from the top.
const Points kNotches = {{-50, -50}, {20, -50}, {20, 40}, {30, 40}, {30, -50}, {70, -50}, {70, 40},
                         {80, 40},   {80, -50}, {150, -50}, {150, 150}, {-50, 150}};
// Two lobes hanging from a bar above the rectangle.
const Points kLobes = {{80, -50}, {80, 40}, {70, 40}, {70, -50}, {30, -50},
                       {30, 40},  {20, 40}, {20, -50}, {20, -100}, {80, -100}};

// A chain that leaves the rectangle follows its sides clockwise to the next chain's start. With
// the notches, the exit at (30, 0) meets the start at (70, 0), so both join into one piece. With
// the lobes, the exit at (70, 0) meets its own start at (80, 0) and the piece closes. The case
// names become part of the test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleSurfaces,
    ::testing::Values(
        SurfaceCase{"TouchingTheLeftSideOnly", {{-50, 20}, {0, 20}, {0, 80}, {-50, 80}}, {}},
        SurfaceCase{"WhollyInsideKeepsItsOwnPoints",
                    {{10, 10}, {90, 10}, {50, 90}},
                    {{P(10, 10), P(90, 10), P(50, 90)}}},
        SurfaceCase{"CoversTheRectangle",
                    {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}},
                    {{M, P(0, 0), M, P(100, 0), M, P(100, 100), M, P(0, 100), M}}},
        SurfaceCase{"BesideTheRectangleWithinItsBox", {{-60, 50}, {50, -60}, {-60, -60}}, {}},
        SurfaceCase{"FarAway", {{200, 200}, {300, 200}, {300, 300}}, {}},
        SurfaceCase{"ClockwisePentagon",
                    kPentagon,
                    {{P(0, 20), P(10, 0), M, P(100, 0), M, P(100, 80), P(80, 100), M, P(0, 100), M}}},
        SurfaceCase{"CounterClockwisePentagon",
                    reversed(kPentagon),
                    {{P(80, 100), P(100, 80), M, P(100, 100), M}, {P(10, 0), P(0, 20), M, P(0, 0), M}}},
        SurfaceCase{"TwoNotchesJoinIntoOnePiece",
                    kNotches,
                    {{P(20, 0), P(20, 40), P(30, 40), P(30, 0), M, P(70, 0), P(70, 40), P(80, 40), P(80, 0), M,
                      P(100, 0), M, P(100, 100), M, P(0, 100), M, P(0, 0), M}}},
        SurfaceCase{"TwoLobesStayApart",
                    kLobes,
                    {{P(80, 0), P(80, 40), P(70, 40), P(70, 0), M}, {P(30, 0), P(30, 40), P(20, 40), P(20, 0), M}}},
        SurfaceCase{"OnePointOnASideClosesRoundTheRectangle",
                    {{50, 0}, {80, 50}, {50, 80}, {20, 50}},
                    {{P(50, 0), P(80, 50), P(50, 80), P(20, 50), P(50, 0), M, P(100, 0), M, P(100, 100), M,
                      P(0, 100), M, P(0, 0), M}}},
        // Enters exactly through the top-left corner and leaves through the
        // bottom: the triangle it cuts off is kept, closed along the left side.
        SurfaceCase{"EntersThroughACorner",
                    {{-10, -20}, {60, 120}, {-50, 120}},
                    {{P(0, 0), P(50, 100), M, P(0, 100), M}}},
        // Enters exactly through the bottom-left corner.
        SurfaceCase{"EntersThroughABottomCorner",
                    {{50, 50}, {150, 150}, {-50, 150}},
                    {{P(0, 100), P(50, 50), P(100, 100), M}}},
        // Enters through the bottom-right corner and leaves through the right
        // side above it: closing down the right side stops at the corner.
        SurfaceCase{"ClosesAtTheCornerItEnteredBy",
                    {{120, 120}, {60, 60}, {120, 40}},
                    {{P(100, 100), P(60, 60), P(100, 140.0 / 3), M}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One edge, from p1 to p2, and the points it adds to a chain. An end point inside the rectangle is
// left out, because the following edge gives it as its own start; otherwise it would appear twice.
struct EdgeCase {
  const char* name;
  rt::Point p1, p2;
  Points expected;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class EdgeAgainstRectangle : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeAgainstRectangle, PartInside) {
  const EdgeCase& c = GetParam();
  Points actual = BitmapDataTexture::segWithRecIntersect(c.p1, c.p2, 0, 0, 100, 100);
  // A wrong count must stop the test here, as the loop indexes both lists by the actual size.
  ASSERT_EQ(actual.size(), c.expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, c.expected[i].x, 1e-9) << i;
    EXPECT_NEAR(actual[i].y, c.expected[i].y, 1e-9) << i;
  }
}

// Crossings come in the order they are met from p1: going from (110, 60) to (-10, 50), the right
// side at y = 60 - 10 / 12 = 59.17 comes before the left at 50.83. Touching a corner or running
// along a side gives nothing. Neither does the sliver, whose crossings (0, 0.5) and (0.5, 0) are
// less than one unit apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeAgainstRectangle,
    ::testing::Values(
        EdgeCase{"InsideToInsideGivesItsStart", {10, 10}, {90, 90}, {{10, 10}}},
        EdgeCase{"InsideToOutside", {50, 50}, {150, 50}, {{50, 50}, {100, 50}}},
        EdgeCase{"InsideOutThroughTheTop", {50, 50}, {50, -50}, {{50, 50}, {50, 0}}},
        EdgeCase{"OutsideToInside", {-50, 50}, {50, 50}, {{0, 50}}},
        EdgeCase{"OutsideToInsideFromBelow", {50, 150}, {50, 50}, {{50, 100}}},
        EdgeCase{"PassesThroughNearerFirst", {110, 60}, {-10, 50}, {{100, 59.166666666666664}, {0, 50.833333333333336}}},
        EdgeCase{"BothBeyondOneSide", {-5, -5}, {-1, 200}, {}},
        EdgeCase{"CutsACornerByASliver", {-0.5, 1}, {1, -0.5}, {}},
        EdgeCase{"TouchesACornerOnly", {-10, 10}, {10, -10}, {}},
        EdgeCase{"RunsAlongASide", {20, 0}, {80, 0}, {}},
        EdgeCase{"EntersThroughACornerLeavesThroughTheBottom", {-10, -20}, {60, 120}, {{0, 0}, {50, 100}}},
        EdgeCase{"CornerToCorner", {-10, -10}, {110, 110}, {{0, 0}, {100, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VisibleSurfaceHelpers, SegmentIntersectionCountsTheEnds) {
  // The arguments are the two ends of one segment, then the two ends of the other. The meeting
  // point (10, 0) is the very end of the first segment and still counts.
  EXPECT_EQ(BitmapDataTexture::segIntersection(0, 0, 10, 0, 10, -5, 10, 5), rt::Point(10, 0));
  EXPECT_FALSE(BitmapDataTexture::segIntersection(0, 0, 10, 0, 0, 1, 10, 1));   // parallel
  EXPECT_FALSE(BitmapDataTexture::segIntersection(0, 0, 10, 0, 11, -5, 11, 5));  // beyond the end
}

TEST(VisibleSurfaceHelpers, SideOfAPoint) {
  struct Case {
    rt::Point p;
    int side;
  };
  // Sides are numbered 0 top, 1 right, 2 bottom, 3 left. A point one or two units off a side still
  // belongs to it. At the corners tested, top and bottom win over left and right: (0, 0) gives 0
  // and (100, 100) gives 2. The centre, equally far from all four, gives 2.
  for (Case c : {Case{{50, 1}, 0}, Case{{99, 50}, 1}, Case{{50, 98}, 2}, Case{{2, 50}, 3}, Case{{0, 0}, 0},
                 Case{{100, 100}, 2}, Case{{0, 100}, 2}, Case{{50, 50}, 2}})
    EXPECT_EQ(BitmapDataTexture::getPointSideInRectangle(c.p, 0, 0, 100, 100), c.side) << c.p.x << "," << c.p.y;
}

TEST(VisibleSurfaceHelpers, CornerWalk) {
  Piece chain;
  // Going clockwise from (30, 0) to (70, 0) passes no corner, so nothing is added and the chain
  // can be used again below.
  BitmapDataTexture::addPointsAroundRec(chain, {30, 0}, {70, 0}, 0, 0, 100, 100);
  EXPECT_TRUE(chain.empty());
  // The other way round the walk passes all four corners. Each is added with a marker behind it,
  // while the two end points are not added.
  BitmapDataTexture::addPointsAroundRec(chain, {70, 0}, {30, 0}, 0, 0, 100, 100);
  EXPECT_TRUE(samePieces({chain}, {{P(100, 0), M, P(100, 100), M, P(0, 100), M, P(0, 0), M}}));
}

TEST(VisibleSurfaceHelpers, PointInPolygonEvenOdd) {
  const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(BitmapDataTexture::pointInsidePolygon(square, 5, 5));
  EXPECT_FALSE(BitmapDataTexture::pointInsidePolygon(square, 15, 5));
  // The sides cross at (5, 5), leaving one lobe on the left and one on the right. A ray going
  // right from (5, 2) meets two sides, at x = 8 and x = 10, so the point is outside; from (8, 5)
  // it meets only x = 10, so the point is inside.
  const Points bowtie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  EXPECT_FALSE(BitmapDataTexture::pointInsidePolygon(bowtie, 5, 2));
  EXPECT_TRUE(BitmapDataTexture::pointInsidePolygon(bowtie, 8, 5));
}

}  // namespace
