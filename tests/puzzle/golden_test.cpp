// Golden pictures of one level through the real program at two screen
// sizes: the start, mid-solve (one part snapped, the next one held) and the
// finished picture after the reveal.
#include <gtest/gtest.h>

#include "game/puzzle/MorvaneBackPart.h"
#include "puzzle_player.h"
#include "support/golden.h"

namespace {

using puzzletest::Player;

struct Size {
  int width, height;
};

class PuzzleGolden : public ::testing::TestWithParam<Size> {};

TEST_P(PuzzleGolden, StartMidSolveAndFinished) {
  const Size size = GetParam();
  // The size is part of the name, as in puzzle/960x640_start, so the two screens keep separate
  // pictures.
  const std::string prefix = "puzzle/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "_";
  Scenario run(ScenarioOptions{.width = size.width, .height = size.height});
  run.toStartMenu();
  ASSERT_TRUE(run.game() && run.game()->isInitialized());
  Player player(run);
  player.load(10);
  const auto steps = levelkit::solveOrder(player.level);
  // One part is snapped and one is held in the middle picture, and a third keeps the level from
  // being nearly done.
  ASSERT_GE(steps.size(), 3u);
  EXPECT_GOLDEN(*puzzletest::grabFrame(run), prefix + "start", 2);

  puzzletest::StepReport report;
  ASSERT_TRUE(player.drag(steps[0], report));
  MorvaneBody& next = *player.snapBody(player.level.bodies[static_cast<size_t>(steps[1].body)].uid);
  const auto at = player.grabPoint(steps[1].body, player.nowFromSolved(next, steps[1].pivot), false);
  ASSERT_TRUE(at);
  player.press(*at, report);
  // The pointer moves left and down from where it took hold, by 30 and 20 units at t = 1, so the
  // picture shows the part away from where it was grabbed.
  player.moveAlong([&](double t) { return *at + levelkit::Vec2{-30 * t, 20 * t}; }, 36, report);
  ASSERT_TRUE(next.ZMPart->isDragged());
  EXPECT_GOLDEN(*puzzletest::grabFrame(run), prefix + "mid", 2);
  // The part is let go only after its picture is taken, and before the solver starts pressing and
  // dragging by itself.
  player.release(*at, report);

  player.solve();
  MorvaneWorld& world = player.world();
  // Two things end this loop, the finished reveal or the end of the level, and the check after it
  // accepts only the first.
  while (world.isLevelRunning() && !(world.getCompletionPart() && world.getCompletionPart()->isAnimationsFinished()))
    run.step();
  ASSERT_TRUE(world.isLevelRunning()) << "the level ended before its reveal finished";
  EXPECT_GOLDEN(*puzzletest::grabFrame(run), prefix + "finished", 2);
}

INSTANTIATE_TEST_SUITE_P(Screens, PuzzleGolden, ::testing::Values(Size{1334, 750}, Size{960, 640}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
