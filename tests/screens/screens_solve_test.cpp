// The first level played to its end through the screens: Play, the parts
// dragged home by the synthetic player with real pointer events, the
// level-complete pop-up after the reveal, and Next into the second level;
// and the tutorial gone once its part has snapped while the level is played.
#include <gtest/gtest.h>

#include "game/MorvaneSaves.h"
#include "game/puzzle/MorvaneBody.h"
#include "game/puzzle/MorvaneWorld.h"
#include "world/VektPartBody.h"
#include "puzzle/puzzle_player.h"
#include "screens_test.h"

namespace {

// Play pressed on the start menu: the first level, with its tutorial.
class ScreensSolve : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.ready());
    p.clickOn(*m().playButton);
    ASSERT_EQ(screensUp(m()), "gameplay title controls tutorial");
  }

  MorvaneMenu& m() { return p.menu(); }

  Screens p{640, 480};
};

TEST_F(ScreensSolve, LevelOneSolvedByDraggingEndsInTheLevelCompletePopUpAndNextGoesOn) {
  puzzletest::Player player(p.s);
  // The player reads the level it loads; position 0 again, as Reset would.
  player.load(0);
  for (const auto& step : player.solve()) ASSERT_TRUE(step.snapped) << step.uid;
  EXPECT_FALSE(m().isInGameMenuShown()) << "the controls leave when the reveal starts";
  for (int frame = 0; frame < 600 && !m().isInterLevelMenuShown(); ++frame) p.step();
  ASSERT_TRUE(m().isInterLevelMenuShown());
  p.settle();
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute complete");
  EXPECT_TRUE(p.game().getMorvaneSaves().isLevelCompleted(0));

  p.clickOn(*m().nextButton);
  EXPECT_EQ(p.game().getLevelNum(), 2);
  p.settle();
  EXPECT_EQ(screensUp(m()), "gameplay title controls");
}

// The tutorial's part hangs at the end of the chain, so it snaps last when
// the level is played; snapped by hand while its parent is free, it shows
// the tutorial going while the level goes on.
TEST_F(ScreensSolve, LevelOnesTutorialGoesOnceItsPartHasSnappedWhileTheLevelIsPlayed) {
  MorvaneWorld& world = *p.game().getMorvaneWord();
  MorvaneBody* tutorialPart = nullptr;
  for (const auto& body : world.getBodies())
    if (body->getBody()->getName() == "tutorialPart") tutorialPart = body.get();
  ASSERT_TRUE(tutorialPart);
  p.step();
  EXPECT_EQ(screensUp(m()), "gameplay title controls tutorial") << "free, the tutorial stays";
  tutorialPart->snap();
  p.step();
  ASSERT_TRUE(world.isLevelRunning() && !world.isEndLevelAnimationPlaying()) << "the level goes on";
  EXPECT_EQ(screensUp(m()), "gameplay title controls") << "the tutorial goes once its part has snapped";
}

}  // namespace
