/*
 * Checks the polygon tools: whether an outline is simple, its split into convex pieces, area,
 * centroid, winding and the sign of a turn. One table of outlines feeds the main test, which
 * compares the pieces with the outline by exact area and by sample points. Smaller tests pin down
 * the sign conventions and the exactness that the split relies on.
 */
#include <gtest/gtest.h>

#include <string>

#include "physics/polygon.h"
#include "runtime/error.h"

namespace phys {
namespace {

// When simple is false, decomposeConvex must throw for the same points.
struct PolygonCase {
  std::string name;
  Polygon points;
  bool simple;
};

// Integer corners keep every shoelace sum exact, so areas can be compared
// with ==.
std::vector<PolygonCase> polygonCases() {
  // Points along a straight edge and a repeated closing point still count as simple. A corner
  // resting on another edge, an edge folding back and an outline without area do not.
  return {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
      {"square other winding", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true},
      {"L shape", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}, true},
      {"comb", {{0, 0}, {50, 0}, {50, 30}, {40, 30}, {40, 10}, {30, 10}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}, true},
      {"arrow with a reflex corner on a diagonal", {{0, 0}, {10, 5}, {20, 0}, {10, 20}}, true},
      {"spiral", {{0, 0}, {40, 0}, {40, 40}, {10, 40}, {10, 20}, {30, 20}, {30, 30}, {20, 30}, {20, 25}, {25, 25}, {25, 22}, {15, 22}, {15, 35}, {35, 35}, {35, 5}, {0, 5}}, true},
      {"collinear points on the edges", {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}, {0, 5}}, true},
      {"concave with collinear points", {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 10}}, true},
      {"closing point repeated", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true},
      {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false},
      {"pentagram", {{0, 10}, {6, -8}, {-9, 3}, {9, 3}, {-6, -8}}, false},
      {"corner touching an edge", {{0, 0}, {20, 0}, {20, 20}, {10, 0}, {0, 20}}, false},
      {"edge folding back", {{0, 0}, {10, 0}, {5, 0}, {5, 10}}, false},
      {"all on one line", {{0, 0}, {5, 0}, {10, 0}}, false},
      {"two points", {{0, 0}, {5, 5}}, false},
  };
}

// Even-odd rule, for points that lie on no edge.
bool inside(const Polygon& p, Vec2 q) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    // An edge counts only if its ends lie on different sides of q.y, so a horizontal edge is
    // skipped and the division below never has a zero divisor. In a 10 x 10 square, (5, 5) has one
    // crossing to its right, at x 10, and is inside.
    if ((p[i].y > q.y) != (p[j].y > q.y) &&
        q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  }
  return in;
}

TEST(PolygonTools, SimplicityAndExactDecomposition) {
  for (const auto& c : polygonCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isSimple(c.points), c.simple);
    if (!c.simple) {
      EXPECT_THROW(decomposeConvex(c.points), rt::Error);
      continue;
    }
    auto pieces = decomposeConvex(c.points);
    ASSERT_FALSE(pieces.empty());
    double sum = 0;
    for (const auto& piece : pieces) {
      EXPECT_TRUE(isConvex(piece));
      EXPECT_GT(signedArea(piece), 0);
      for (const Vec2& corner : piece) {
        // Pieces may use only the outline's own corners. These are whole numbers, which is what
        // lets the summed areas match exactly.
        EXPECT_NE(std::find(c.points.begin(), c.points.end(), corner), c.points.end());
      }
      sum += area(piece);
    }
    EXPECT_EQ(sum, area(c.points));
    // Every sample point of the outline lies in exactly one piece.
    Bounds box;
    for (const Vec2& p : c.points) box.include({p.x, p.y, p.x, p.y});
    // Whole steps from the box's edge would put samples on the corners' integer coordinates, where
    // inside() gives no dependable answer. A count of 0 within the outline shows a gap, 2 an
    // overlap.
    for (double x = box.left + 0.37; x < box.right; x += 1.13) {
      for (double y = box.top + 0.41; y < box.bottom; y += 1.07) {
        int count = 0;
        for (const auto& piece : pieces) count += inside(piece, {x, y}) ? 1 : 0;
        EXPECT_EQ(count, inside(c.points, {x, y}) ? 1 : 0) << x << "," << y;
      }
    }
  }
}

// The input winds the other way, with signed area -100; the single piece comes back turned to the
// positive winding.
TEST(PolygonTools, ConvexInputComesBackWhole) {
  auto pieces = decomposeConvex({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].size(), 4u);
  EXPECT_EQ(winding(pieces[0]), Winding::Clockwise);
}

// Y grows downward, so clockwise on screen is the positive area. The triangle's centroid is the
// mean of its corners: (100 + 106 + 100) / 3 = 102.
TEST(PolygonTools, AreaCentroidAndWinding) {
  Polygon screenClockwise{{0, 0}, {4, 0}, {4, 2}, {0, 2}};
  EXPECT_EQ(signedArea(screenClockwise), 8);
  EXPECT_EQ(winding(screenClockwise), Winding::Clockwise);
  Polygon other(screenClockwise.rbegin(), screenClockwise.rend());
  EXPECT_EQ(signedArea(other), -8);
  EXPECT_EQ(winding(other), Winding::CounterClockwise);
  EXPECT_EQ(centroid(screenClockwise), Vec2(2, 1));
  EXPECT_EQ(centroid({{100, 100}, {106, 100}, {100, 106}}), Vec2(102, 102));
  EXPECT_EQ(winding({{0, 0}, {1, 1}, {2, 2}}), Winding::None);
}

TEST(PolygonTools, OrientationIsExactForNearlyCollinearPoints) {
  // A plain evaluation of these rounds to the wrong sign or to zero.
  Vec2 a{0.5, 0.5}, b{12, 12}, c{24, 24};
  EXPECT_EQ(orientation(a, b, c), 0);
  // Raises y by only a few 1e-15, so the point lies just off the diagonal. Swapping the last two
  // points must flip the sign exactly.
  Vec2 nudged{24, 24 + 24 * 2.220446049250313e-16};
  EXPECT_EQ(orientation(a, b, nudged), 1);
  EXPECT_EQ(orientation(a, nudged, b), -1);
}

// The third argument is the centre, not a corner: this box spans x -40 to 60 and y -5 to 45.
TEST(PolygonTools, BoxIsCentred) {
  Polygon box = boxPolygon(100, 50, {10, 20});
  EXPECT_EQ(area(box), 5000);
  EXPECT_EQ(centroid(box), Vec2(10, 20));
  EXPECT_TRUE(isConvex(box));
}

}  // namespace
}  // namespace phys
