#include "runtime/path.h"

#include <gtest/gtest.h>

#include "draw_fixtures.h"

namespace {

using rt::FillRule;
using rt::Path;
using rt::Rect;

TEST(Path, CommandsFollowTheDrawingRules) {
  Path p;
  p.lineTo(5, 0);  // starts at (0, 0)
  p.moveTo(1, 1);
  p.moveTo(2, 2);  // replaces the previous move
  p.lineTo(3, 2);
  p.close();
  p.lineTo(2, 5);  // a new sub-path from the closed one's start
  using V = Path::Verb;
  std::vector<V> verbs;
  for (const auto& c : p.commands()) verbs.push_back(c.verb);
  EXPECT_EQ(verbs, (std::vector<V>{V::Move, V::Line, V::Move, V::Line, V::Close, V::Move, V::Line}));
  EXPECT_EQ(p.commands()[5].to, rt::Point(2, 2));
  EXPECT_EQ(p.currentPoint(), rt::Point(2, 5));
}

TEST(Path, BoundsAreExactAndIgnoreLoneMoves) {
  Path curve;
  curve.moveTo(0, 0);
  curve.curveTo(5, 10, 10, 0);  // peaks at y = 5
  curve.moveTo(100, 100);       // a lone move draws nothing
  EXPECT_EQ(curve.bounds(), Rect(0, 0, 10, 5));
  rt::StrokeStyle thick{4};
  EXPECT_EQ(curve.strokeBounds(thick), Rect(-2, -2, 14, 9));
  EXPECT_EQ(curve.bounds(rt::Matrix::scaling(2, -1)), Rect(0, -5, 20, 5));
  EXPECT_TRUE(Path().bounds().isEmpty());
  Path onlyMove;
  onlyMove.moveTo(3, 3);
  EXPECT_TRUE(onlyMove.isEmpty());
  EXPECT_TRUE(onlyMove.bounds().isEmpty());
}

TEST(Path, ContainsUnderEachRule) {
  Path star = drawtest::starPath(0, 0, 10);
  struct Case {
    rt::Point p;
    bool nonZero, evenOdd;
  } cases[] = {
      {{0, 0}, true, false},     // the middle winds twice
      {{0, -8}, true, true},     // inside the top point
      {{0, 9}, false, false},    // between the two lower points
      {{20, 20}, false, false},  // far outside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(star.contains(c.p, FillRule::NonZero), c.nonZero) << c.p.x << "," << c.p.y;
    EXPECT_EQ(star.contains(c.p, FillRule::EvenOdd), c.evenOdd) << c.p.x << "," << c.p.y;
  }
  // An open sub-path is filled as if closed.
  Path open;
  open.moveTo(0, 0);
  open.lineTo(10, 0);
  open.lineTo(10, 10);
  EXPECT_TRUE(open.contains({8, 2}));
  EXPECT_FALSE(open.contains({2, 8}));
  EXPECT_FALSE(open.contains({std::nan(""), 1}));
}

TEST(Path, StrokeContainsWithinHalfTheThickness) {
  Path line;
  line.moveTo(0, 0);
  line.lineTo(10, 0);
  rt::StrokeStyle thick{4};
  EXPECT_TRUE(line.strokeContains({5, 1.9}, thick));
  EXPECT_FALSE(line.strokeContains({5, 2.1}, thick));
  EXPECT_TRUE(line.strokeContains({5, 0.4}, rt::StrokeStyle{}));
  EXPECT_FALSE(line.strokeContains({5, 0.6}, rt::StrokeStyle{}));
}

TEST(Path, FlattenKeepsCurvesWithinTolerance) {
  Path c = drawtest::circlePath(0, 0, 100);
  auto lines = c.flatten(rt::Matrix(), 0.1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].closed);
  for (size_t i = 0; i < lines[0].points.size(); ++i) {
    const rt::Point& a = lines[0].points[i];
    const rt::Point& b = lines[0].points[(i + 1) % lines[0].points.size()];
    rt::Point mid = (a + b) * 0.5;
    // Eight quadratic arcs approximate the circle to within 0.2 %.
    EXPECT_NEAR(mid.length(), 100, 0.35);
  }
}

}  // namespace
