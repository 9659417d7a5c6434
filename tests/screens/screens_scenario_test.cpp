// The player's road through the screens, in either edition: start menu,
// Play, pause and its three ways out, the level select's packs, completed
// levels and Next up to the game's end, all through pointer events on the
// stage. Each step checks which screens are up, and that a press during a
// pop-in is refused once and one after it acts once.
#include <gtest/gtest.h>

#include "app/Global.h"
#include "game/Assets.h"
#include "game/MorvaneSaves.h"
#include "game/MorvaneSounds.h"
#include "game/puzzle/MorvaneBody.h"
#include "game/puzzle/MorvaneWorld.h"
#include "game/sound/SoundSkin.h"
#include "screens_test.h"
#include "store/GameSaveFile.h"
#include "support/memory_record_store.h"
#include "support/stored_progress.h"

namespace {

const char* const kLevelOneGameplay = "gameplay title controls tutorial";

class ScreensScenario : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(p.ready()); }
  // Opens the pause pop-up from the gameplay screen and lets it pop in.
  void pause() {
    p.clickOn(*m().pauseButton);
    ASSERT_TRUE(p.game().isPaused());
    ASSERT_EQ(screensUp(m()), "gameplay overlay mute pause");
    p.settle();
  }
  MorvaneMenu& m() { return p.menu(); }
  const Assets& art() { return *p.game().GSF->assets; }

  Screens p;
};

TEST_F(ScreensScenario, FromTheStartMenuThroughPauseAndTheLevelSelectToAnOpenLevel) {
  EXPECT_EQ(screensUp(m()), "start mute");

  // Play: the first level, with its title and the tutorial.
  p.clickOn(*m().playButton);
  EXPECT_EQ(p.presses, 1);
  EXPECT_EQ(screensUp(m()), kLevelOneGameplay);
  EXPECT_EQ(p.game().getLevelNum(), 1);
  EXPECT_EQ(m().currentLevelText->bitmapDataSource, art().currentLevelTexts[0]);

  // Pause; Resume pressed while the pop-up still pops in is refused, and
  // takes once it has.
  p.clickOn(*m().pauseButton);
  EXPECT_TRUE(p.game().isPaused());
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute pause");
  p.clickOn(*m().resumeButton);
  EXPECT_EQ(p.presses, 2);
  EXPECT_TRUE(p.game().isPaused());
  p.settle();
  p.clickOn(*m().resumeButton);
  EXPECT_EQ(p.presses, 3);
  EXPECT_FALSE(p.game().isPaused());
  p.settle();
  EXPECT_EQ(screensUp(m()), kLevelOneGameplay);

  // Restart: the same level again, running.
  pause();
  p.clickOn(*m().restartButton);
  EXPECT_FALSE(p.game().isPaused());
  EXPECT_EQ(p.game().getLevelNum(), 1);
  p.settle();
  EXPECT_EQ(screensUp(m()), kLevelOneGameplay);

  // Select from the pause pop-up: the first pack, only level 1 open.
  pause();
  p.clickOn(*m().selectButton2);
  p.settle();
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute select");
  EXPECT_TRUE(p.game().isPaused());
  EXPECT_EQ(m().getLevelSelectSlideCurrent(), 0);
  EXPECT_FALSE(m().arrowPreviousButton->visible());
  EXPECT_TRUE(m().arrowNextButton->visible());
  EXPECT_TRUE(m().selectLevelButtons[0]->isEnabled());
  EXPECT_EQ(m().selectLevelButtons[0]->bitmap->bitmapData(), art().selectLevel[0]->bitmapData);
  EXPECT_FALSE(m().selectLevelButtons[1]->isEnabled());
  EXPECT_EQ(m().selectLevelButtons[1]->bitmap->bitmapData(), art().lockedButton->bitmapData);
  // A locked level neither sounds nor loads.
  const int before = p.presses;
  p.clickOn(*m().selectLevelButtons[1]);
  EXPECT_EQ(p.presses, before);
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute select");

  // The packs forward and back; a level pressed during the slide sounds but does nothing.
  p.clickOn(*m().arrowNextButton);
  EXPECT_TRUE(m().animateLevelSelect->isInProgress());
  const int beforeSlide = p.presses;
  p.clickOn(*m().selectLevelButtons[0]);
  EXPECT_EQ(p.presses, beforeSlide + 1);
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute select");
  p.step(MorvaneMenu::levelSelectSlideFrames);
  EXPECT_FALSE(m().animateLevelSelect->isInProgress());
  EXPECT_EQ(m().levelSelectPackContainer->x(), -Global::stageWidth);
  p.clickOn(*m().arrowNextButton);
  p.step(MorvaneMenu::levelSelectSlideFrames + 1);
  EXPECT_EQ(m().getLevelSelectSlideCurrent(), 2);
  EXPECT_EQ(m().levelSelectPackContainer->x(), -2 * Global::stageWidth);
  EXPECT_FALSE(m().arrowNextButton->visible());
  EXPECT_TRUE(m().arrowPreviousButton->visible());
  for (int pack : {1, 0}) {
    p.clickOn(*m().arrowPreviousButton);
    p.step(MorvaneMenu::levelSelectSlideFrames + 1);
    EXPECT_EQ(m().getLevelSelectSlideCurrent(), pack);
  }
  EXPECT_EQ(m().levelSelectPackContainer->x(), 0);
  EXPECT_FALSE(m().arrowPreviousButton->visible());

  // Back: the pause pop-up again, the level still paused beneath it.
  p.clickOn(*m().backButton);
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute pause");
  EXPECT_TRUE(p.game().isPaused());
  p.settle();

  // An open level from the select loads and runs.
  p.clickOn(*m().selectButton2);
  p.settle();
  p.clickOn(*m().selectLevelButtons[0]);
  EXPECT_FALSE(p.game().isPaused());
  EXPECT_TRUE(p.game().isLevelRunning());
  p.settle();
  EXPECT_EQ(screensUp(m()), kLevelOneGameplay);
}

TEST_F(ScreensScenario, ButtonPressesStopAtTheScreensAndPressesOnThePlayFieldGoOn) {
  p.clickOn(*m().playButton);
  EXPECT_EQ(p.pressesOnStage, 0);
  // The empty play field, under nothing but the gameplay background.
  p.clickAt(Global::stageWidth / 2, Global::stageHeight * 0.8);
  EXPECT_EQ(p.pressesOnStage, 1);
  p.clickOn(*m().resetButton);
  p.clickOn(*m().pauseButton);
  // While the pop-up pops in its buttons take nothing; the overlay takes the press.
  p.clickOn(*m().resumeButton);
  p.clickAt(Global::stageWidth / 2, Global::stageHeight * 0.95);
  EXPECT_EQ(p.pressesOnStage, 1);
  p.settle();
  p.clickOn(*m().resumeButton);
  EXPECT_EQ(p.pressesOnStage, 1);
  EXPECT_FALSE(p.game().isPaused());
}

// While a pop-up pops out its buttons take nothing, but the controls beside
// it do: Pause right after Resume is heard once, and the pop-up turns back.
TEST_F(ScreensScenario, PauseDuringThePausePopOutIsHeardOnceAndTurnsItBack) {
  p.clickOn(*m().playButton);
  pause();
  p.clickOn(*m().resumeButton);
  p.step(3);
  const int before = p.presses;
  p.clickOn(*m().pauseButton);
  EXPECT_EQ(p.presses, before + 1);
  EXPECT_TRUE(p.game().isPaused());
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute pause");
  EXPECT_LT(m().pauseScreenContainer->alpha(), 1);
  p.settle();
  EXPECT_EQ(m().pauseScreenContainer->alpha(), 1);
  p.clickOn(*m().resumeButton);
  EXPECT_EQ(p.presses, before + 2);
  EXPECT_FALSE(p.game().isPaused());
}

TEST_F(ScreensScenario, TheMuteBarSwitchesSoundAndMusicAndShowsOnlyOutsidePlay) {
  ASSERT_TRUE(MorvaneSounds::soundON && MorvaneSounds::musicON);
  ASSERT_TRUE(m().muteSoundsButton->visible() && !m().muteSoundsMutedButton->visible());
  // Pressed while effects are on, the toggle sounds; that press turns them off.
  p.clickOn(*m().muteSoundsButton);
  EXPECT_EQ(p.presses, 1);
  auto click = SoundSkin::getSoundSkinObject("Sound_ButtonClick");
  ASSERT_TRUE(click);
  EXPECT_TRUE(click->playing());
  click->stop();
  EXPECT_FALSE(MorvaneSounds::soundON);
  EXPECT_FALSE(m().muteSoundsButton->visible());
  EXPECT_TRUE(m().muteSoundsMutedButton->visible());
  // Pressed while they are off, it is silent.
  p.clickOn(*m().muteSoundsMutedButton);
  EXPECT_EQ(p.presses, 2);
  EXPECT_FALSE(click->playing());
  EXPECT_TRUE(MorvaneSounds::soundON);
  EXPECT_TRUE(m().muteSoundsButton->visible());

  p.clickOn(*m().muteMusicButton);
  EXPECT_FALSE(MorvaneSounds::musicON);
  EXPECT_FALSE(MorvaneSounds::isMusicAudible());
  EXPECT_TRUE(m().muteMusicMutedButton->visible());
  p.clickOn(*m().muteMusicMutedButton);
  EXPECT_TRUE(MorvaneSounds::musicON);
  EXPECT_TRUE(MorvaneSounds::isMusicAudible());

  // During play Reset holds the sound toggle's corner.
  p.clickOn(*m().playButton);
  EXPECT_FALSE(m().isMuteBarShown());
  const rt::Rect reset = m().resetButton->getBounds(&p.stage()), sound = m().muteSoundsButton->getBounds(&p.stage());
  EXPECT_NEAR(reset.x + reset.width, sound.x + sound.width, 1);
  EXPECT_NEAR(reset.y, sound.y, 1);
}

TEST_F(ScreensScenario, SelectThenBackWithinAPopOutTurnsItBackAndResumeBringsTheTutorialBack) {
  p.clickOn(*m().playButton);
  pause();
  p.clickOn(*m().selectButton2);
  p.step(5);
  p.clickOn(*m().backButton);
  // The pause pop-up never left; it turns back from where its pop-out stood.
  EXPECT_TRUE(m().isPauseMenuShown());
  EXPECT_LT(m().pauseScreenContainer->alpha(), 1);
  p.settle();
  EXPECT_EQ(m().pauseScreenContainer->alpha(), 1);
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute pause");
  // Back within a slide leaves the strip on the new pack.
  p.clickOn(*m().selectButton2);
  p.settle();
  p.clickOn(*m().arrowNextButton);
  p.clickOn(*m().backButton);
  EXPECT_EQ(m().levelSelectPackContainer->x(), -Global::stageWidth);
  p.settle();
  p.clickOn(*m().resumeButton);
  p.settle();
  EXPECT_EQ(screensUp(m()), kLevelOneGameplay);
}

TEST_F(ScreensScenario, TwoQuickNextArrowsEndOnTheThirdPack) {
  p.clickOn(*m().playButton);
  pause();
  p.clickOn(*m().selectButton2);
  p.settle();
  p.clickOn(*m().arrowNextButton);
  p.step(10);
  const double midway = m().levelSelectPackContainer->x();
  EXPECT_LT(midway, 0);
  EXPECT_GT(midway, -Global::stageWidth);
  // The second press restarts the slide from where the strip stands, for a full 30 frames.
  p.clickOn(*m().arrowNextButton);
  EXPECT_EQ(m().getLevelSelectSlideCurrent(), 2);
  p.step(MorvaneMenu::levelSelectSlideFrames - 1);
  EXPECT_TRUE(m().animateLevelSelect->isInProgress());
  p.step();
  EXPECT_FALSE(m().animateLevelSelect->isInProgress());
  EXPECT_EQ(m().levelSelectPackContainer->x(), -2 * Global::stageWidth);
  EXPECT_FALSE(m().arrowNextButton->visible());
}

TEST_F(ScreensScenario, ALevelUnlocksInTheSelectOnceItsPredecessorIsCompleted) {
  p.clickOn(*m().playButton);
  p.game().endlevel();
  p.settle();
  p.clickOn(*m().selectButton);
  p.settle();
  EXPECT_TRUE(m().selectLevelButtons[1]->isEnabled());
  EXPECT_EQ(m().selectLevelButtons[1]->bitmap->bitmapData(), art().selectLevel[1]->bitmapData);
  EXPECT_FALSE(m().selectLevelButtons[2]->isEnabled());
  p.clickOn(*m().selectLevelButtons[1]);
  EXPECT_EQ(p.game().getLevelNum(), 2);
  p.settle();
  EXPECT_EQ(screensUp(m()), "gameplay title controls");
}

TEST_F(ScreensScenario, TheEditionsStoreButtonsAndMoreGames) {
  const auto stores = {m().iosButton, m().androidButton, m().iosInterButton, m().androidInterButton,
                       m().iosPauseButton, m().androidPauseButton, m().iosEndButton, m().androidEndButton};
  for (const auto& button : stores) EXPECT_EQ(button->parent() != nullptr, !CONFIG::android);
  // More Games sits above the pop-up on the web, below it on Android.
  const double popUpTop = m().interLevelBackground->getBounds(m().interLevelContainer.get()).y;
  EXPECT_EQ(m().moreGamesInterButton->y() < popUpTop, !CONFIG::android);
  p.clickOn(*m().moreGamesStartMenuButton);
  EXPECT_EQ(screensUp(m()), "start mute");
  EXPECT_GE(p.logged("More Games Click"), 1);
  EXPECT_EQ(p.logged("show more apps"), 0) << "none was cached and ready";
}

TEST_F(ScreensScenario, TheMainMenuPageViewIsSentOnceAndPlayOncePerPress) {
  const int mainMenu = p.logged("/MainMenu");
  EXPECT_GE(mainMenu, 1);
  p.clickOn(*m().playButton);
  EXPECT_EQ(p.logged("/Play"), mainMenu);
  p.game().endlevel();
  p.settle();
  p.clickOn(*m().selectButton);
  p.settle();
  p.clickOn(*m().backToStartMenuButton);
  EXPECT_EQ(screensUp(m()), "start mute");
  EXPECT_EQ(p.logged("/MainMenu"), mainMenu);
}

}  // namespace

namespace {

// Android: focus lost during a level opens the pause pop-up; a press on its
// Resume brings the frame loop back even when no activation comes. The web
// edition plays on.
TEST_F(ScreensScenario, FocusLossDuringALevelPausesOnAndroidAndResumeByPressBringsItBack) {
  p.clickOn(*m().playButton);
  p.s.focus(false);
  p.settle();
  if constexpr (!CONFIG::android) {
    EXPECT_FALSE(p.s.game()->gameDeactivated);
    EXPECT_FALSE(p.game().isPaused());
    EXPECT_EQ(screensUp(m()), kLevelOneGameplay);
    return;
  }
  EXPECT_TRUE(p.s.game()->gameDeactivated);
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute pause");
  // Focus lost again while the pop-up is up keeps it.
  p.s.focus(false);
  p.settle();
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute pause");
  const int steps = p.game().getUpdateCount();
  p.clickOn(*m().resumeButton);
  EXPECT_FALSE(p.s.game()->gameDeactivated);
  EXPECT_FALSE(p.game().isPaused());
  p.settle();
  EXPECT_EQ(screensUp(m()), kLevelOneGameplay);
  EXPECT_GT(p.game().getUpdateCount(), steps);
}

// Android: focus lost while the level select is open from the pause pop-up
// (the level still loaded) returns to the pause pop-up; in the web edition
// the select stays.
TEST_F(ScreensScenario, FocusLossOnTheLevelSelectReturnsToThePausePopUpOnAndroid) {
  p.clickOn(*m().playButton);
  pause();
  p.clickOn(*m().selectButton2);
  p.settle();
  ASSERT_EQ(screensUp(m()), "gameplay overlay mute select");
  p.s.focus(false);
  p.settle();
  EXPECT_EQ(screensUp(m()), CONFIG::android ? "gameplay overlay mute pause" : "gameplay overlay mute select");
}

// Android: a horizontal swipe pages the level select like its arrows; the
// touch-point input mode delivers none, so only a swipe sent here shows it.
// The web edition listens for none.
TEST_F(ScreensScenario, SwipesPageTheLevelSelectOnAndroidOnly) {
  auto swipe = [&](double offsetX) {
    rt::TransformGestureEvent e(rt::Event::GESTURE_SWIPE);
    e.offsetX = offsetX;
    p.stage().dispatchEvent(e);
  };
  swipe(-1);
  EXPECT_EQ(m().getLevelSelectSlideCurrent(), 0);
  p.clickOn(*m().playButton);
  pause();
  p.clickOn(*m().selectButton2);
  p.settle();
  swipe(-1);
  if constexpr (!CONFIG::android) {
    EXPECT_EQ(m().getLevelSelectSlideCurrent(), 0);
    return;
  }
  EXPECT_EQ(m().getLevelSelectSlideCurrent(), 1);
  swipe(1);
  EXPECT_EQ(m().getLevelSelectSlideCurrent(), 0);
  EXPECT_FALSE(m().arrowPreviousButton->visible());
}

// Completed levels and Next, to the game's end, in sittings: each starts
// where the one before ended, on the progress record it leaves (the game
// would take a sanitizer build minutes in one case).
struct Sitting {
  int first;  // shown level numbers
  int last;
};

class ScreensSitting : public ::testing::TestWithParam<Sitting> {
 protected:
  void SetUp() override {
    storeProgressBefore(storage, GetParam().first);
    p = std::make_unique<Screens>(1334, 750, nullptr, storage);
    ASSERT_TRUE(p->ready());
  }
  MorvaneMenu& m() { return p->menu(); }
  const Assets& art() { return *p->game().GSF->assets; }

  std::shared_ptr<MemoryStore> storage = std::make_shared<MemoryStore>();
  std::unique_ptr<Screens> p;
};

TEST_P(ScreensSitting, CompletedLevelsAndNextToTheGamesEnd) {
  const auto [first, last] = GetParam();
  // Play goes on at the first level not completed.
  p->clickOn(*m().playButton);
  p->settle();
  ASSERT_EQ(p->game().getLevelNum(), first);
  ASSERT_TRUE(p->game().isLevelRunning());
  EXPECT_EQ(screensUp(m()), first == 1 ? kLevelOneGameplay : "gameplay title controls");

  // A Next pressed during the pop-in is refused; the one after it moves on
  // exactly one level.
  for (int level = first; level <= std::min(last, Global::totalLevels - 1); ++level) {
    SCOPED_TRACE(level);
    p->game().endlevel();
    p->step();
    ASSERT_EQ(screensUp(m()), "gameplay overlay mute complete");
    ASSERT_EQ(m().finishedLevelText->bitmapDataSource, art().finishedLevelTexts[level - 1]);
    if (level == first) {
      p->clickOn(*m().nextButton);
      EXPECT_EQ(p->game().getLevelNum(), level);
    }
    p->settle();
    p->clickOn(*m().nextButton);
    ASSERT_EQ(p->game().getLevelNum(), level + 1);
    ASSERT_TRUE(p->game().isLevelRunning());
    ASSERT_EQ(m().currentLevelText->bitmapDataSource, art().currentLevelTexts[level]);
  }
  p->settle();
  if (last < Global::totalLevels) {
    // The next sitting starts on this record: it must hold what was played.
    EXPECT_EQ(screensUp(m()), "gameplay title controls");
    const MorvaneSaves& saves = p->game().getMorvaneSaves();
    EXPECT_EQ(saves.getLatestCompletedLevel(), last - 1);
    for (int i = 0; i < last; ++i) EXPECT_TRUE(saves.isLevelCompleted(i)) << "level " << i + 1;
    return;
  }
  EXPECT_EQ(screensUp(m()), "gameplay title controls");
  // After level 60 the game-end pop-up; its Select shows every level open
  // and Back brings it back.
  p->game().endlevel();
  p->settle();
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute end");
  p->clickOn(*m().selectButton3);
  p->settle();
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute select");
  for (const auto& button : m().selectLevelButtons) EXPECT_TRUE(button->isEnabled());
  p->clickOn(*m().backButton);
  p->settle();
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute end");

  // Back to start, from the select.
  p->clickOn(*m().selectButton3);
  p->settle();
  p->clickOn(*m().backToStartMenuButton);
  EXPECT_EQ(screensUp(m()), "start mute");
  EXPECT_FALSE(p->game().isLevelRunning());
}


INSTANTIATE_TEST_SUITE_P(Game, ScreensSitting,
                         ::testing::Values(Sitting{1, 10}, Sitting{11, 20}, Sitting{21, 30}, Sitting{31, 40},
                                           Sitting{41, 50}, Sitting{51, 60}),
                         [](const ::testing::TestParamInfo<Sitting>& info) {
                           return "Levels" + std::to_string(info.param.first) + "To" +
                                  std::to_string(info.param.last);
                         });

}  // namespace

namespace {

// Android: focus lost during the reveal at a level's end opens the pause
// pop-up; Resume brings the in-game controls back until the level ends. The
// web edition plays on.
TEST_F(ScreensScenario, ResumeDuringTheRevealShowsTheControlsAgainUntilTheLevelEnds) {
  p.clickOn(*m().playButton);
  MorvaneWorld& world = *p.game().getMorvaneWord();
  for (const auto& body : world.getBodies()) body->snap();
  p.step();
  ASSERT_TRUE(world.isEndLevelAnimationPlaying());
  ASSERT_EQ(screensUp(m()), "gameplay title");
  p.s.focus(false);
  p.settle();
  if constexpr (!CONFIG::android) {
    EXPECT_FALSE(p.game().isPaused());
    return;
  }
  ASSERT_EQ(screensUp(m()), "gameplay overlay mute pause");
  p.clickOn(*m().resumeButton);
  p.settle();
  ASSERT_TRUE(world.isLevelRunning()) << "still in the reveal";
  EXPECT_EQ(screensUp(m()), "gameplay title controls") << "Resume shows the controls again during the reveal";
  for (int frame = 0; frame < 600 && !m().isInterLevelMenuShown(); ++frame) p.step();
  p.settle();
  EXPECT_EQ(screensUp(m()), "gameplay overlay mute complete") << "and they go when the level ends";
}

}  // namespace
