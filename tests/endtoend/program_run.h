// The real program on a storage of its own, headless, started afresh
// through its start screens, with a stored record of progress when asked.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
#include "support/stored_progress.h"

constexpr int kWidth = CONFIG::android ? 1334 : 640;
constexpr int kHeight = CONFIG::android ? 750 : 480;

// The program on a storage of its own, started afresh through the start screens.
struct ProgramRun {
  // The record a player who finished the levels before `first` has stored.
  void storeProgressBefore(int first) { ::storeProgressBefore(storage, first); }

  // Starts the program on this test's storage and runs it through the start
  // screens to the main menu.
  void start() {
    run.reset();
    run = std::make_unique<Scenario>(ScenarioOptions{.width = width, .height = height, .storage = storage});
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

  // The stage's size, the edition's own unless a test asks for another.
  int width = kWidth;
  int height = kHeight;
  std::shared_ptr<MemoryStore> storage = std::make_shared<MemoryStore>();
  std::unique_ptr<Scenario> run;
  rt::TraceCapture quiet;
};
