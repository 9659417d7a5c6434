// The whole game in the real program, headless, for each edition: from the
// first frame through the start screens (the play button in the web
// edition, the splash and the logo in the Android edition), Play, every
// level solved by pointer drags through the stage in play order with the
// level-complete pop-up and its Next button between them, the game-end
// pop-up after the last; then a restart on the same storage reads the
// progress back by the edition's unlock rule, and the level select, opened
// through the pause pop-up, shows it. The game is played in six sittings
// of 10 levels (each a CTest case of its own, so that none runs long); a
// sitting starts on the record the one before it leaves, which it checks. Under the
// sanitizers a shorter game: levels 1 to 5, then level 60.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kShortGame = true;
#else
constexpr bool kShortGame = false;
#endif

// The levels of one sitting, by their shown numbers.
struct Sitting {
  int first, last;
};

class WholeGame : public ::testing::TestWithParam<Sitting>, public ProgramRun {};

TEST_P(WholeGame, EveryLevelSolvedThroughTheScreensAndTheProgressReadBack) {
  const Sitting sitting = GetParam();
  storeProgressBefore(sitting.first);
  ASSERT_NO_FATAL_FAILURE(start());
  clickOn(*menu().playButton);
  for (int shown = sitting.first; shown <= sitting.last; ++shown) {
    ASSERT_NO_FATAL_FAILURE(solveRunningLevel(shown));
    if (shown == 60) break;
    ASSERT_TRUE(menu().isInterLevelMenuShown()) << "after level " << shown << ": " << screensUp(menu());
    clickOn(*menu().nextButton);
    settle();
    ASSERT_TRUE(menu().isGameplayShown()) << screensUp(menu());
  }
  if (kShortGame) {
    // Straight to the last level, which no earlier one unlocks here.
    game().loadLevel("level", 59);
    menu().showGameplay();
    ASSERT_NO_FATAL_FAILURE(solveRunningLevel(60));
  }
  if (sitting.last < 60 && !kShortGame) {
    // The next sitting starts on this record: it must hold what was played.
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(game().getMorvaneSaves().getLatestCompletedLevel(), sitting.last - 1);
    for (int i = 0; i < sitting.last; ++i) EXPECT_TRUE(game().getMorvaneSaves().isLevelCompleted(i)) << i + 1;
    return;
  }
  EXPECT_TRUE(menu().isEndMenuShown()) << screensUp(menu());
  EXPECT_FALSE(menu().isInterLevelMenuShown());

  // A restart reads the progress back.
  ASSERT_NO_FATAL_FAILURE(start());
  const MorvaneSaves& saves = game().getMorvaneSaves();
  EXPECT_EQ(saves.getLatestCompletedLevel(), 59);
  std::vector<bool> completed(60, !kShortGame);
  for (int i : {0, 1, 2, 3, 4, 59}) completed[static_cast<size_t>(i)] = true;
  // The web edition opens every level once any progress is stored.
  EXPECT_EQ(saves.getCompletedLevels(), CONFIG::unlocklevels ? std::vector<bool>(60, true) : completed);

  // Play goes on at the last level; its pause pop-up opens the level select.
  clickOn(*menu().playButton);
  EXPECT_EQ(game().getLevelNum(), 60);
  clickOn(*menu().pauseButton);
  settle();
  ASSERT_TRUE(menu().isPauseMenuShown()) << screensUp(menu());
  clickOn(*menu().selectButton2);
  settle();
  ASSERT_TRUE(menu().isLevelSelectShown()) << screensUp(menu());
  for (size_t i = 0; i < 60; ++i) {
    const bool open = CONFIG::unlocklevels || completed[i] || (i > 0 && completed[i - 1]);
    EXPECT_EQ(menu().selectLevelButtons[i]->isEnabled(), open) << "level " << i + 1;
  }
  if (kShortGame) {
    EXPECT_EQ(menu().selectLevelButtons[10]->isEnabled(), CONFIG::unlocklevels);
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
INSTANTIATE_TEST_SUITE_P(Game, WholeGame, ::testing::Values(Sitting{1, 5}),
                         [](const auto&) { return std::string("Levels1To5And60"); });
#else
INSTANTIATE_TEST_SUITE_P(Game, WholeGame,
                         ::testing::Values(Sitting{1, 10}, Sitting{11, 20}, Sitting{21, 30}, Sitting{31, 40},
                                           Sitting{41, 50}, Sitting{51, 60}),
                         [](const ::testing::TestParamInfo<Sitting>& info) {
                           return "Levels" + std::to_string(info.param.first) + "To" + std::to_string(info.param.last);
                         });
#endif

}  // namespace
