// Every played level solved through the real program: headless, the real
// stage, pointer events in stage coordinates, each part dragged into place
// in the validator's solve order; then the reveal and the hand-over.
#include <gtest/gtest.h>

#include "game/MorvaneSaves.h"
#include "game/MorvaneSounds.h"
#include "game/puzzle/MorvaneBackPart.h"
#include "puzzle_player.h"

namespace {

using puzzletest::Player;

// Starts the web edition and runs it to the start menu.
std::unique_ptr<Scenario> startProgram(int width = 640, int height = 480) {
  auto run = std::make_unique<Scenario>(ScenarioOptions{.width = width, .height = height});
  run->stepTo(144);
  run->click(width / 2, height / 2);
  run->step(3);
  return run;
}

class PlaysThroughThePhysics : public ::testing::TestWithParam<int> {};

TEST_P(PlaysThroughThePhysics, EveryPartSnapsAndTheLevelEndsAfterTheReveal) {
  const int position = GetParam();
  auto run = startProgram();
  ASSERT_TRUE(run->game() && run->game()->isInitialized());
  Player player(*run);
  player.load(position);
  MorvaneWorld& world = player.world();
  ASSERT_TRUE(world.isLevelRunning());

  for (const auto& step : player.solve()) EXPECT_TRUE(step.snapped) << step.uid << " did not snap";
  for (const auto& body : world.getBodies()) EXPECT_TRUE(body->isSnapped()) << body->getBody()->getUniqueID();
  ASSERT_TRUE(world.isEndLevelAnimationPlaying());

  // The hand-over comes in the 15th frame that finds the reveal finished.
  int finishedFrames = 0;
  while (world.isLevelRunning() && run->frame() < 100000) {
    run->step();
    if (world.isLevelRunning()) {
      ASSERT_TRUE(world.getCompletionPart());
      if (world.getCompletionPart()->isAnimationsFinished()) ++finishedFrames;
    } else {
      ++finishedFrames;
    }
  }
  EXPECT_EQ(finishedFrames, 15);
  EXPECT_TRUE(player.game().getMorvaneSaves().isLevelCompleted(position));
}

// Every level natively; under the sanitizers ten spread over the play order.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const auto kPlayedPositions = ::testing::Values(0, 6, 12, 18, 24, 30, 36, 42, 48, 59);
#else
const auto kPlayedPositions = ::testing::Range(0, 60);
#endif

INSTANTIATE_TEST_SUITE_P(BuiltInContent, PlaysThroughThePhysics, kPlayedPositions,
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param + 1);
                         });

}  // namespace

namespace {

// A program that played a sound ends cleanly: the players stop their
// channels on the way out while the mixer is still there.
TEST(PlayLevelDeathTest, TheProgramExitsCleanlyAfterPlayingSounds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (bool tornDown : {false, true}) {
    EXPECT_EXIT(
        {
          auto run = startProgram();
          Player player(*run);
          player.load(0);
          MorvaneSounds::playAssetStatic("PartClick");
          run->step();
          if (tornDown)
            run.reset();
          else
            run.release();  // left to the exit, as a program may
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << (tornDown ? "torn down" : "left to the exit");
  }
}

}  // namespace
