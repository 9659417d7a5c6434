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

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "build_config.h"
#include "codec/stored_record.h"
#include "codec/value.h"
#include "frame/Preloader.h"
#include "game/MorvaneMenu.h"
#include "game/MorvaneSaves.h"
#include "puzzle_player.h"
#include "runtime/display/stage.h"
#include "runtime/trace.h"
#include "screens_test.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kShortGame = true;
#else
constexpr bool kShortGame = false;
#endif

constexpr int kWidth = CONFIG::android ? 1334 : 640;
constexpr int kHeight = CONFIG::android ? 750 : 480;

// The levels of one sitting, by their shown numbers.
struct Sitting {
  int first, last;
};

// The program on a storage of its own, started afresh through the start screens.
struct ProgramRun {
  // The record a player who finished the levels before `first` has stored.
  void storeProgressBefore(int first) {
    if (first == 1) return;
    rt::setRecordStore(storage);
    rt::setProgramStoragePath("/morvanis");
    codec::StoredRecord::closeAll();
    std::string flags;
    for (int i = 0; i < 60; ++i) flags += std::string(i ? "," : "") + (i < first - 1 ? "true" : "false");
    auto record = codec::StoredRecord::open("MorvanisSave", "/");
    record->set("jsonString", codec::Value(R"({"latestCompletedLevel":)" + std::to_string(first - 2) +
                                           R"(,"completedLevels":[)" + flags + R"(],"saveID":"EARLIER"})"));
    record->flush();
    codec::StoredRecord::closeAll();
    rt::setRecordStore(nullptr);
  }

  // Starts the program on this test's storage and runs it through the start
  // screens to the main menu.
  void start() {
    run.reset();
    run = std::make_unique<Scenario>(ScenarioOptions{.width = kWidth, .height = kHeight, .storage = storage});
    if constexpr (CONFIG::android) {
      // The splash and the logo run by themselves; the game starts at frame 119.
      run->stepTo(118);
      ASSERT_FALSE(run->game()) << "the game started under the splash and the logo";
    } else {
      while (!run->client->preloader()->isPlayButtonShown() && run->frame() < 400) run->step();
      ASSERT_TRUE(run->client->preloader()->isPlayButtonShown());
      ASSERT_FALSE(run->game()) << "the game started before the play button";
      clickOn(*run->client->preloader()->playbt);
    }
    while (!(run->game() && run->game()->isInitialized()) && run->frame() < 800) run->step();
    ASSERT_TRUE(run->game() && run->game()->isInitialized());
    ASSERT_TRUE(menu().isStartMenuShown());
  }

  MorvaneGame& game() const { return *run->game()->ZM; }
  MorvaneMenu& menu() const { return *game().getMorvaneMenu(); }

  // A press in the middle of the object where it shows on the stage, and
  // the frame that hears it.
  void clickOn(const rt::DisplayObject& object) {
    const rt::Rect r = object.getBounds(run->client->stage().get());
    run->click(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
    run->step();
  }
  void settle() { run->step(MorvaneMenu::animateFrameCount + 2); }

  // Solves the running level by pointer drags and runs it to its pop-up.
  void solveRunningLevel(int shown) {
    ASSERT_TRUE(game().isLevelRunning()) << "level " << shown;
    ASSERT_EQ(game().getLevelNum(), shown);
    puzzletest::Player player(*run);
    player.level = puzzletest::decodedLevel(game().getLevelIndex());
    for (const auto& step : player.solve()) ASSERT_TRUE(step.snapped) << "level " << shown << ": " << step.uid;
    for (int i = 0; i < 400 && player.world().isLevelRunning(); ++i) run->step();
    ASSERT_FALSE(player.world().isLevelRunning()) << "level " << shown << " did not end";
    settle();
    EXPECT_TRUE(game().getMorvaneSaves().isLevelCompleted(shown - 1)) << shown;
  }

  std::shared_ptr<MemoryStore> storage = std::make_shared<MemoryStore>();
  std::unique_ptr<Scenario> run;
  rt::TraceCapture quiet;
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

// The input of levels 1 and 2 played from the start menu, for the browser
// test to hand to the page frame by frame (frames counted from the press on
// Play).
// Only the web edition's plain build makes it: the browser runs that edition.
#ifdef MORVANIS_RECORD_BROWSER_SCRIPT
TEST(BrowserScript, LevelsOneAndTwoAreRecordedFromThePressOnPlay) {
  ProgramRun game;
  ASSERT_NO_FATAL_FAILURE(game.start());
  std::string script = "# levels 1 and 2 from the press on Play on the start menu\n";
  const int base = game.run->frame();
  game.run->backend->setInputRecorder([&](const rt::InputEvent& e) {
    rt::InputEvent relative = e;
    relative.frame -= base;
    script += rt::formatInputEvent(relative) + "\n";
  });
  game.clickOn(*game.menu().playButton);
  for (int shown = 1; shown <= 2; ++shown) {
    puzzletest::Player player(*game.run);
    player.level = puzzletest::decodedLevel(game.game().getLevelIndex());
    for (const auto& step : player.solve()) ASSERT_TRUE(step.snapped) << shown << ": " << step.uid;
    for (int i = 0; i < 400 && player.world().isLevelRunning(); ++i) game.run->step();
    game.settle();
    ASSERT_TRUE(game.menu().isInterLevelMenuShown()) << screensUp(game.menu());
    if (shown == 1) {
      game.clickOn(*game.menu().nextButton);
      game.settle();
    }
  }
  game.run->backend->setInputRecorder(nullptr);
  std::filesystem::create_directories(MORVANIS_TEST_OUTPUT_DIR);
  std::ofstream(std::string(MORVANIS_TEST_OUTPUT_DIR) + "/browser-levels-1-2.txt") << script;
}
#endif

}  // namespace
