// The Android edition from its first frame: the publisher splash and the
// maker logo, the game in frame 119, the screen fields of Global, the layout
// scale and the pause on focus loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/OsvarSplash.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneMenu.h"
#include "runtime/clock.h"
#include "runtime/memory.h"
#include "runtime/trace.h"
#include "game/sound/EmbedSounds.h"
#include "game/sound/TrackPlayer.h"
#include "game/sound_tap.h"
#include "scenario.h"
#include "world/PhysicsWorld.h"

namespace {

// Frames count from 1: the splash has frames 1 to 59, the logo 60 to 118, and the game takes over
// in 119 with neither left on the stage.
constexpr int kGameStart = 119;
// The game starts, then the store needs three polls under a clock that
// stands still within a frame.
constexpr int kGameBuilt = kGameStart + 3;

// No dpi is passed, so a scenario made this way runs on the default density of ScenarioOptions.
ScenarioOptions phone(int width = 1334, int height = 750) { return {.width = width, .height = height}; }

// On screen means being a direct child of Main. A picture that is not made yet, or that has been
// taken off, counts as not shown, so the caller can ask in any frame.
bool shows(const Main& main, const std::shared_ptr<rt::DisplayObject>& picture) {
  return picture && picture->parent() == &main;
}

TEST(AndroidStartup, TheSplashShowsUntilFrame59TheLogoUntilFrame118AndTheGameStartsInFrame119) {
  rt::TraceCapture trace;
  Scenario s(phone());
  auto main = s.main();
  ASSERT_TRUE(main && main->isInitialized());
  // Besides what the offline services note of what they would send, only the logo's choice.
  std::vector<std::string> own;
  // Lines containing "(offline" and the exact init line are dropped. What is left must be the one
  // line that names the logo, so an extra trace line at start-up fails the test.
  for (const auto& line : trace.lines())
    if (line.find("(offline") == std::string::npos && line != "init android, pondra2") own.push_back(line);
  EXPECT_EQ(own, std::vector<std::string>{"[object kelmoLogo_1334x750]"});
  // Made for this very size, so it covers the screen from its corner.
  EXPECT_EQ(main->osvarSplashBitmap->x(), 0);
  EXPECT_EQ(main->osvarSplashBitmap->y(), 0);
  EXPECT_EQ(main->osvarSplashBitmap->width(), 1334);

  // One frame at a time, so that each change is pinned to its exact frame: a picture that goes a
  // frame early or late fails at 59/60 or 118/119.
  for (int frame = 1; frame <= kGameStart; ++frame) {
    s.stepTo(frame);
    SCOPED_TRACE(frame);
    EXPECT_EQ(shows(*main, main->osvarSplashBitmap), frame <= 59);
    EXPECT_EQ(shows(*main, main->kelmoLogoBitmap), frame >= 60 && frame <= 118);
    EXPECT_EQ(main->isGameStarted(), frame == kGameStart);
    if (frame < kGameStart) {
      ASSERT_TRUE(linesFrom(trace.lines(), "Start: Morvanis (").empty());
    }
  }
  ASSERT_TRUE(s.game());
  EXPECT_EQ(Global::root, main);
  const auto startup = linesFrom(trace.lines(), "Start: Morvanis (");
  // An assertion rather than an expectation, since the fixed indices 14 and 17 below would read
  // past the end of a shorter trace.
  ASSERT_GE(startup.size(), 20u);
  EXPECT_EQ(startup[14], "CONFIG::android, true");
  EXPECT_EQ(startup[17], "CONFIG::preloader, false");

  // The loading screen covers the stage in frame 119; the first poll comes
  // in the next frame.
  EXPECT_DOUBLE_EQ(s.loadingBar(), 0.01);
  // The bar goes back from 0.01 to 0 here: the first value belongs to the loading screen as it
  // opens, the second to the first poll.
  s.stepTo(kGameStart + 1);
  EXPECT_EQ(s.loadingBar(), 0);
  s.stepTo(kGameBuilt);
  EXPECT_TRUE(s.game()->isInitialized());
  EXPECT_TRUE(s.game()->ZM->getMorvaneMenu()->isStartMenuShown());
}

// An owner without a line gives 0, just like one whose line holds 0 bytes. The start-up art is
// therefore first checked at its full size, which shows that the name is right before 0 is
// expected of it.
uint64_t bytesOf(const std::string& owner) {
  for (const rt::MemoryLine& line : rt::memoryByOwner())
    if (line.owner == owner) return line.bytes;
  return 0;
}

// Shown once, the splash and the logo leave memory with the drawing's
// spare cells once the game has started; the pictures of the levels wait
// packed.
TEST(AndroidStartup, TheStartUpPicturesLeaveMemoryAndTheLevelPicturesWaitPacked) {
  Scenario s(phone());
  // Frame 118 is the logo's last. The splash left the stage at 60 but its pixels are still held,
  // hence two pictures of 1334 x 750 at 4 bytes a pixel, 8,004,000 bytes.
  s.stepTo(kGameStart - 1);
  EXPECT_EQ(bytesOf("pictures: start-up art"), 2u * 1334u * 750u * 4u);
  s.stepTo(kGameBuilt);
  ASSERT_TRUE(s.game()->isInitialized());
  EXPECT_EQ(bytesOf("pictures: start-up art"), 0u);
  EXPECT_EQ(bytesOf("rasteriser's spare coverage cells"), 0u);
  for (const char* batch : {"build_batch3_0", "build_batch4_0", "build_batch5_0"})
    EXPECT_GT(bytesOf(std::string("packed pictures: ") + batch), 0u) << batch;
}

TEST(AndroidStartup, TheClosestTableEntryWinsAndTiesGoToTheLaterOne) {
  // No scenario runs in this test, so the table is set up by hand before the lookups.
  OsvarSplash::init();
  struct Case {
    double width, height;
    const char* picture;
  };
  // 20000x20000 gets the 480x320 picture although 2208x1242 is nearer: a stage far beyond the
  // table is not matched by distance.
  const Case cases[] = {
      {1280, 720, OsvarSplash::splash_1334x750},    {1920, 1080, OsvarSplash::splash_2208x1242},
      {992, 704, OsvarSplash::splash_1024x768},     {20000, 20000, OsvarSplash::splash_480x320},
      {480, 320, OsvarSplash::splash_480x320},      {2208, 1242, OsvarSplash::splash_2208x1242},
  };
  for (const Case& c : cases) {
    // The lookup is handed only the table and takes the stage size from Global, which is why the
    // test writes there.
    Global::stageWidth = c.width;
    Global::stageHeight = c.height;
    EXPECT_EQ(Main::getClosestSizeSplash(OsvarSplash::splash_sizes), c.picture) << c.width << "x" << c.height;
  }
  // Global outlives the test; without the reset the last case's 2208x1242 would carry over to
  // whatever runs next in this process.
  Global::resetForTests();
}

// The 1080x1920 device is laid out as 1920x1080. Its splash is larger than the stage and is
// centred, not scaled: x = 960 - 1104 = -144 and y = 540 - 621 = -81, so it overhangs equally on
// opposite sides.
TEST(AndroidStartup, AnUprightDeviceLaysOutInLandscape) {
  Scenario s(phone(1080, 1920));
  EXPECT_EQ(Global::stageWidth, 1920);
  EXPECT_EQ(Global::stageHeight, 1080);
  EXPECT_EQ(Global::usedStageWidth, 1920);
  auto main = s.main();
  EXPECT_EQ(main->osvarSplashBitmap->width(), 2208);
  EXPECT_EQ(main->osvarSplashBitmap->x(), 1920 / 2 - 2208 / 2);
  EXPECT_EQ(main->osvarSplashBitmap->y(), 1080 / 2 - 1242 / 2);
}

TEST(AndroidStartup, TheFingerRadiusIsHalfACentimetreAndAtLeastFivePixels) {
  struct Case {
    double dpi, radius;
  };
  // The radius is dpi / 2.54 / 2. At 12 dpi that is about 2.4 and at 20 about 3.9, so both are
  // raised to 5.
  for (const Case& c : {Case{72, 72 / 2.54 / 2}, Case{160, 160 / 2.54 / 2}, Case{12, 5}, Case{20, 5}}) {
    Scenario s({.width = 480, .height = 320, .dpi = c.dpi});
    EXPECT_DOUBLE_EQ(Global::fingerRadius, c.radius) << c.dpi;
  }
  EXPECT_NEAR(72 / 2.54 / 2, 14.17, 0.005);
}

TEST(AndroidStartup, TheLayoutScaleFitsTheUsedSizeTo640By480) {
  struct Case {
    int width, height;
    double scale;
  };
  // The smaller of width / 640 and height / 480 wins: 1280x720 offers 2 and 1.5 and gets 1.5,
  // while 1024x768 gives 1.6 both ways.
  for (const Case& c : {Case{640, 480, 1}, Case{1280, 720, 1.5}, Case{1024, 768, 1.6}}) {
    SCOPED_TRACE(c.width);
    Scenario s(phone(c.width, c.height));
    s.stepTo(kGameBuilt);
    PhysicsGame& game = *s.game();
    ASSERT_TRUE(game.isInitialized());
    EXPECT_DOUBLE_EQ(game.getLayoutScale(), c.scale);
    EXPECT_DOUBLE_EQ(game.PC->container->scaleX(), c.scale);
    EXPECT_DOUBLE_EQ(game.ZM->scale, c.scale);
    // The container is drawn enlarged by the scale, so the radius is divided by it to cover the
    // same stretch of screen in the container's own units.
    EXPECT_DOUBLE_EQ(game.PC->getFingerRadius(), Global::fingerRadius / c.scale);
  }
}

class AndroidFocus : public ::testing::Test {
 protected:
  Scenario s{phone(480, 320)};
};

TEST_F(AndroidFocus, FocusLostDuringLoadingHaltsItUntilAPressAnywhere) {
  s.stepTo(kGameStart);
  double now = 0;
  // Each reading moves the clock on by 31, which spreads the loading over many frames. Under a
  // clock that stands still it would be done after three polls, too soon to interrupt.
  rt::setTimeSource([&now] { return now += 31; });
  s.step(5);
  const double reached = s.loadingBar();
  // Five frames give four steps of 78, because the first poll leaves the bar at 0.
  EXPECT_DOUBLE_EQ(reached, 4 / 78.0);
  s.focus(false);
  s.step(10);
  EXPECT_TRUE(s.game()->gameDeactivated);
  EXPECT_EQ(s.loadingBar(), reached);
  EXPECT_TRUE(MorvaneSounds::musicPaused);
  // No activation comes; a press brings the loop back.
  s.click(10, 10);
  s.step();
  EXPECT_FALSE(s.game()->gameDeactivated);
  EXPECT_FALSE(MorvaneSounds::musicPaused);
  EXPECT_DOUBLE_EQ(s.loadingBar(), 5 / 78.0);
  // The source refers to the local variable now, so it must be removed before the test returns.
  // The checks above are expectations, which let the test run on to this line when they fail.
  rt::setTimeSource({});
}

// Two separate states are at work: gameDeactivated stops the loop and ends when focus returns,
// while the game's own pause outlasts it and is lifted by loadLevel. The update count shows this,
// standing still until the load and then rising by one in one frame.
TEST_F(AndroidFocus, FocusLostInTheMainMenuPausesTheGameUntilTheNextLevelLoad) {
  s.stepTo(kGameBuilt + 2);
  MorvaneGame& game = *s.game()->ZM;
  const int steps = game.getUpdateCount();
  ASSERT_TRUE(MorvaneSounds::isMusicAudible());
  s.focus(false);
  s.step(5);
  EXPECT_TRUE(game.isPaused());
  EXPECT_FALSE(game.getMorvaneMenu()->isPauseMenuShown());
  EXPECT_FALSE(MorvaneSounds::isMusicAudible());
  EXPECT_EQ(game.getUpdateCount(), steps);
  s.focus(true);
  s.step(5);
  EXPECT_FALSE(s.game()->gameDeactivated);
  EXPECT_TRUE(MorvaneSounds::isMusicAudible());
  EXPECT_TRUE(game.isPaused());
  EXPECT_EQ(game.getUpdateCount(), steps);
  EXPECT_TRUE(game.getMorvaneMenu()->isStartMenuShown());
  game.loadLevel("level", 0);
  s.step();
  EXPECT_FALSE(game.isPaused());
  EXPECT_EQ(game.getUpdateCount(), steps + 1);
}

// With a level running, the same loss also opens the pop-up. The return of focus brings back the
// music alone; the pop-up and the pause stay.
TEST_F(AndroidFocus, FocusLostDuringALevelOpensThePausePopUpWhichStaysOnReturn) {
  s.stepTo(kGameBuilt);
  MorvaneGame& game = *s.game()->ZM;
  game.loadLevel("level", 0);
  s.step(2);
  ASSERT_TRUE(game.isLevelRunning());
  s.focus(false);
  s.step();
  EXPECT_TRUE(game.isPaused());
  EXPECT_TRUE(game.getMorvaneMenu()->isPauseMenuShown());
  EXPECT_FALSE(MorvaneSounds::isMusicAudible());
  s.focus(true);
  s.step(3);
  EXPECT_TRUE(game.getMorvaneMenu()->isPauseMenuShown());
  EXPECT_TRUE(game.isPaused());
  EXPECT_TRUE(MorvaneSounds::isMusicAudible());
}

// A press is also a way back from lost focus, so it must do nothing when there is nothing to bring
// back. The two frames add exactly two updates.
TEST_F(AndroidFocus, APressWhileNothingIsPausedChangesNothing) {
  s.stepTo(kGameBuilt);
  MorvaneGame& game = *s.game()->ZM;
  const int steps = game.getUpdateCount();
  s.click(100, 100);
  s.step(2);
  EXPECT_FALSE(s.game()->gameDeactivated);
  EXPECT_FALSE(game.isPaused());
  EXPECT_FALSE(MorvaneSounds::musicPaused);
  EXPECT_TRUE(MorvaneSounds::isMusicAudible());
  EXPECT_EQ(game.getUpdateCount(), steps + 2);
}

TEST_F(AndroidFocus, FocusLostBeforeTheGameFrameOnlyFlagsTheMusic) {
  // These ten frames and the one after the loss take the splash's wait from 60 to 49, the same as
  // without a loss. The trace is captured only afterwards, which keeps the start-up lines out of
  // the final check that nothing was printed.
  s.step(10);
  rt::TraceCapture trace;
  s.focus(false);
  s.step();
  EXPECT_FALSE(s.game());
  EXPECT_TRUE(MorvaneSounds::musicPaused);
  // The splash and logo count on regardless.
  EXPECT_EQ(s.main()->osvarSplashWaitTime, 60 - 11);
  s.focus(true);
  s.step();
  EXPECT_FALSE(MorvaneSounds::musicPaused);
  EXPECT_TRUE(trace.lines().empty());
}

// Each frame's sound as the device would pull it after the frame.
class AndroidMusic : public AndroidFocus {
 protected:
  // The step comes before the rendering, so a press or focus change made before the call already
  // shapes the samples returned. The result is where this frame's samples begin in the tap.
  size_t frame() {
    s.step();
    return tap.render(SoundTap::kFrameSamples);
  }
  // Exactly zero, so music that is merely turned down does not pass as silent.
  bool silent(size_t at) const { return rms(tap.leftFrom(at, SoundTap::kFrameSamples)) == 0; }
  // Where the track has got to, as a sample of its data.
  size_t trackSample() const {
    // Milliseconds times 44.1 gives samples at 44,100 a second; rounding absorbs the
    // floating-point error. Without a channel the position is 0.
    const auto& channel = MorvaneSounds::getMusicPlayer().getTrack("lax")->getChannel();
    return channel ? static_cast<size_t>(std::lround(channel->positionMs() * 44.1)) : 0;
  }
  WithoutRamps exact;  // each frame's samples read back as the track's
  SoundTap tap;
  std::vector<float> music = channelOf(*EmbedSounds::Music_Lax().create());
};

TEST_F(AndroidMusic, FocusLostMutesTheMusicInItsFrameAndFocusBackBringsItWhereTheTrackGotTo) {
  s.stepTo(kGameBuilt + 2);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(silent(frame())) << i;
  s.focus(false);
  const size_t before = trackSample();
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(silent(frame())) << i;
  EXPECT_EQ(trackSample(), before + 10 * SoundTap::kFrameSamples);  // moving on, unheard
  // Back by a press on the stage, as well as by the activation.
  for (bool byPress : {false, true}) {
    // The activation pass starts from the loss above; the press pass has to lose focus again
    // first.
    if (byPress) {
      s.focus(false);
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(silent(frame())) << i;
      s.click(10, 10);
    } else {
      s.focus(true);
    }
    s.step();
    // Read between the step and the rendering, as rendering moves the track on. The frame's
    // samples must then equal the track's from this position at a gain of 0.2, which proves that
    // the music neither restarted nor resumed where it was muted.
    const size_t from = trackSample();
    const size_t at = tap.render(SoundTap::kFrameSamples);
    for (size_t i = 0; i < SoundTap::kFrameSamples; i += 49)
      ASSERT_NEAR(tap.left[at + i], 0.2f * music[from + i], 1e-6) << byPress << " sample " << i;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(silent(frame())) << byPress << " frame " << i;
  }
}

TEST_F(AndroidMusic, FocusLostBeforeTheGameLeavesTheMusicSilentOnlyUntilTheFirstPress) {
  s.step(10);
  s.focus(false);
  s.step();
  // Focus never returns here, so the game is built with the music flag still set and stays silent
  // until the press.
  s.stepTo(kGameBuilt + 2);
  ASSERT_TRUE(s.game() && s.game()->ZM);
  EXPECT_TRUE(MorvaneSounds::musicPaused);
  EXPECT_TRUE(silent(frame()));
  s.click(10, 10);
  EXPECT_FALSE(silent(frame()));
  EXPECT_FALSE(MorvaneSounds::musicPaused);
  EXPECT_TRUE(MorvaneSounds::isMusicAudible());
}

TEST_F(AndroidFocus, WithoutTheSoundFacadeTheFocusHandlersSayItAndGoOn) {
  s.stepTo(kGameStart);
  // Emptying the registry takes the sound facade away from a game that has already started. Each
  // focus handler must then print its line once and still switch gameDeactivated, hence one line
  // after the loss and two after the return.
  rt::Registry::global().clear();
  rt::TraceCapture trace;
  s.focus(false);
  s.step();
  EXPECT_TRUE(s.game()->gameDeactivated);
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"no MorvaneSounds yet"});
  s.focus(true);
  s.step();
  EXPECT_FALSE(s.game()->gameDeactivated);
  EXPECT_EQ(std::count(trace.lines().begin(), trace.lines().end(), "no MorvaneSounds yet"), 2);
}

}  // namespace
