/*
 * Checks how level text becomes a built level: the outline is divided along the cuts, a point on
 * each part line picks its piece, and hinges get their pivots. Most tests start from one small
 * square and edit its text, so each shows the effect of a single change. Faulty sources must raise
 * LevelError with a message that names the problem.
 */
#include <gtest/gtest.h>

#include <map>

#include "levelkit/level.h"
#include "levelkit/tables.h"

using namespace levelkit;

namespace {

// The cut runs along the diagonal from a to c. The point 20,60 lies on the side of corner d and
// 80,40 on the side of b, which is how the two names find their pieces.
const char* kSquare = R"(
title Square
outline
  a 0 0
  b 100 0
  c 100 100
  d 0 100
end
point m 50 50
cut a m c
part left 20,60 root
part right 80,40 hinge left
)";

Level build(const std::string& text, int slot = 1) { return buildLevel(parseLevelSource(text, "test.lvl"), slot); }

// Building moves the picture to the stage centre, so coordinates carry rounding errors and are not
// compared exactly.
bool samePoint(Vec2 a, Vec2 b) { return distance(a, b) < 1e-9; }

}  // namespace

TEST(LevelBuild, CutsTheOutlineIntoPartsThatTileIt) {
  const Level level = build(kSquare);
  ASSERT_EQ(level.parts.size(), 2u);
  EXPECT_EQ(level.parts[0].name, "left");  // the root comes first
  EXPECT_TRUE(level.parts[0].root);
  EXPECT_EQ(level.parts[1].parent, 0);
  const double whole = area(level.outline);
  EXPECT_NEAR(area(level.parts[0].polygon) + area(level.parts[1].polygon), whole, 1e-6 * whole);
  for (const auto& p : level.parts) {
    EXPECT_TRUE(isSimple(p.polygon));
    EXPECT_GT(signedArea(p.polygon), 0);  // same turn as the outline
  }
  // The picture is centred on the design stage's centre.
  const Vec2 c = bounds(level.outline).centre();
  EXPECT_NEAR(c.x, kOriginX, 1e-9);
  EXPECT_NEAR(c.y, kOriginY, 1e-9);
}

TEST(LevelBuild, DefaultPivotIsTheMiddleOfTheSharedCut) {
  const Level level = build(kSquare);
  const Vec2 centre = bounds(level.outline).centre();  // the cut a-m-c runs through it
  EXPECT_TRUE(samePoint(level.parts[1].pivot, centre));
}

TEST(LevelBuild, CurvedCutIsSharedPointForPoint) {
  std::string text = kSquare;
  text.replace(text.find("cut a m c"), 9, "cut a *m c");
  // m must leave 50,50, which lies on the straight line from a to c and would give the curve no
  // bend.
  text.replace(text.find("point m 50 50"), 13, "point m 70 30");
  const Level level = build(text);
  const Polygon& l = level.parts[0].polygon;
  const Polygon& r = level.parts[1].polygon;
  EXPECT_GT(l.size(), 6u);  // the curve is sampled
  int shared = 0;
  for (Vec2 a : l)
    for (Vec2 b : r) shared += samePoint(a, b);
  // Each side is the cut plus one corner of the square.
  EXPECT_EQ(size_t(shared), l.size() - 1);
  EXPECT_EQ(size_t(shared), r.size() - 1);
}

TEST(LevelBuild, PivotGivenByAPointIsMovedOntoTheCut) {
  std::string text = kSquare;
  // 40,10 lies inside the right part, off the diagonal, so the pivot has to move to satisfy both
  // checks below.
  text.replace(text.find("hinge left"), 10, "hinge left at 40,10");
  const Level level = build(text);
  const Polygon& r = level.parts[1].polygon;
  EXPECT_LT(distanceToBoundary(r, level.parts[1].pivot), 1e-9);
  EXPECT_LT(distanceToBoundary(level.parts[0].polygon, level.parts[1].pivot), 1e-9);
}

TEST(LevelBuild, RejectsFaultySources) {
  struct Case {
    const char* what;
    std::string from, to;
    const char* message;
  };
  // Each row replaces the first match of one text in kSquare and expects part of the message. For
  // example, "cut b d" crosses the diagonal at 50,50, and 30,60 falls in the piece already taken
  // by left.
  const std::vector<Case> cases = {
      {"no root", "part left 20,60 root", "part left 20,60 hinge right", "no root"},
      {"two roots", "part right 80,40 hinge left", "part right 80,40 root", "more than one root"},
      {"unknown parent", "hinge left", "hinge nose", "unknown part 'nose'"},
      {"outside point", "part right 80,40", "part right 180,40", "lies in no part"},
      {"shared face", "part right 80,40", "part right 30,60", "same part as 'left'"},
      {"missing part", "part right 80,40 hinge left\n", "", "has no 'part' line"},
      {"loose cut", "cut a m c", "cut a m c\npoint q 70 90\ncut c q", "ends loose"},
      {"crossing cut", "cut a m c", "cut a m c\ncut b d", "cross"},
      {"reserved name", "part right", "part shape", "reserved"},
      {"unknown line", "title Square", "tittle Square", "unknown line"},
      {"bad number", "b 100 0", "b 100 zero", "not a number"},
      {"unended outline", "end\n", "", "outline"},
      {"unknown cut point", "cut a m c", "cut a n c", "unknown point 'n'"},
  };
  for (const auto& c : cases) {
    std::string text = kSquare;
    const size_t at = text.find(c.from);
    // If kSquare changes and a row no longer matches, this names the row; replace would throw
    // out_of_range instead.
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, c.from.size(), c.to);
    try {
      build(text);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const LevelError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// Three strips 100 wide lie side by side. Part three starts at x 200 but hangs from part one,
// which ends at x 100, so they share no cut that could hold a pivot.
TEST(LevelBuild, PartNotTouchingItsParentIsRejected) {
  const char* text = R"(
outline
  a 0 0
  p 100 0
  r 200 0
  b 300 0
  c 300 100
  s 200 100
  q 100 100
  d 0 100
end
cut p q
cut r s
part one 50,50 root
part two 150,50 hinge one
part three 250,50 hinge one
)";
  try {
    build(text);
    ADD_FAILURE() << "accepted";
  } catch (const LevelError& e) {
    EXPECT_NE(std::string(e.what()).find("does not touch its parent"), std::string::npos) << e.what();
  }
}
