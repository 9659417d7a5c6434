#include <gtest/gtest.h>

#include <cmath>

#include "levelkit/level.h"
#include "levelkit/tables.h"

using namespace levelkit;

namespace {

// A chain of four parts hanging from a root: every fold moves everything below it.
const char* kChain = R"(
outline
  a 0 0
  p 60 0
  q 120 0
  r 180 0
  b 240 0
  c 240 60
  s 180 60
  t 120 60
  u 60 60
  d 0 60
end
cut p u
cut q t
cut r s
part one 30,30 root
part two 90,30 hinge one
part three 150,30 hinge two
part four 210,30 hinge three
)";

Level chain(unsigned seed) {
  LevelSource src = parseLevelSource(kChain, "chain.lvl");
  src.seed = seed;
  return buildLevel(src, 3);  // slot 3: play position 1
}

}  // namespace

TEST(Fold, ZeroAnglesLeaveThePictureSolved) {
  const Level level = chain(1);
  for (const Pose& p : foldPoses(level, std::vector<double>(level.parts.size(), 0))) {
    EXPECT_EQ(p.angle, 0);
    EXPECT_NEAR(p.offset.x, 0, 1e-12);
    EXPECT_NEAR(p.offset.y, 0, 1e-12);
  }
}

TEST(Fold, StartPoseKeepsHingesClosedAndPartsAwayAndOnStage) {
  Level level = chain(7);
  fold(level);
  const Box stage = visibleScene(level.slot, level.outline);
  for (size_t i = 1; i < level.parts.size(); ++i) {
    const BuiltPart& p = level.parts[i];
    // The pivot is where the parent's copy of it went.
    const Vec2 mine = level.start[i].apply(p.pivot), theirs = level.start[p.parent].apply(p.pivot);
    EXPECT_LT(distance(mine, theirs), 1e-9);
    const Vec2 c = centroid(p.polygon);
    const double turned = std::fabs(std::remainder(level.start[i].angle, 2 * 3.14159265358979323846));
    EXPECT_TRUE(turned > kSnapAngle || distance(level.start[i].apply(c), c) > kSnapDistance) << p.name;
    for (Vec2 v : transformed(p.polygon, level.start[i])) {
      EXPECT_GE(v.x, stage.x0);
      EXPECT_LE(v.x, stage.x1);
      EXPECT_GE(v.y, stage.y0);
      EXPECT_LE(v.y, stage.y1);
    }
  }
  // The root never moves.
  EXPECT_EQ(level.start[0].angle, 0);
}

TEST(Fold, SameSeedSamePoseOtherSeedOtherPose) {
  Level a = chain(5), b = chain(5), c = chain(6);
  fold(a);
  fold(b);
  fold(c);
  bool differs = false;
  for (size_t i = 0; i < a.parts.size(); ++i) {
    EXPECT_EQ(a.start[i].angle, b.start[i].angle);
    differs |= a.start[i].angle != c.start[i].angle;
  }
  EXPECT_TRUE(differs);
}

TEST(Fold, ImpossibleStageIsReported) {
  LevelSource src = parseLevelSource(kChain, "chain.lvl");
  src.size = 1;  // the picture fills the whole stage: nothing can fold out of place
  Level level = buildLevel(src, 3);
  EXPECT_THROW(fold(level), LevelError);
}
