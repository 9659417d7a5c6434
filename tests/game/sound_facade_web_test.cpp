// The web edition's facade: the music stops and resumes where it stopped.
#include "sound_facade_fixture.h"

#include "graphics/BitmapButton.h"

namespace {

TEST_F(SoundFacade, TheMusicLoopsWithoutABreakAtTheSeam) {
  setUpLikeTheGame();
  const size_t n = music->frames();
  const size_t at = tap.render(n + 4410);
  for (int side = 0; side < 2; ++side) {
    const auto data = channelOf(*music, side);
    const auto& out = side == 0 ? tap.left : tap.right;
    const double step = std::fabs(out[at + n] - out[at + n - 1]);
    EXPECT_LE(step, 0.2 * largestStep(data) + 1e-7) << side;
    for (size_t i : {n - 2, n - 1, n, n + 1, n + 4409})
      ASSERT_NEAR(out[at + i], 0.2f * data[i % n], 1e-6) << "side " << side << " sample " << i;
  }
  EXPECT_TRUE(MorvaneSounds::isMusicAudible());
}

TEST_F(SoundFacade, MusicOffHoldsTheWholeMillisecondAndOnResumesFromIt) {
  setUpLikeTheGame();
  tap.render(44122);  // 1000.5 ms
  MorvaneSounds::musicON = false;
  MorvaneSounds::turnOffMusic();
  EXPECT_EQ(heldMs(), 1000);
  EXPECT_FALSE(MorvaneSounds::isMusicAudible());
  EXPECT_TRUE(silent(tap.render(SoundTap::kFrameSamples * 30)));
  MorvaneSounds::musicON = true;
  MorvaneSounds::turnOnMusic();
  expectMusicAt(tap.render(SoundTap::kFrameSamples), 44100);
  // On again while it plays: it goes on, not from the start.
  MorvaneSounds::turnOnMusic();
  expectMusicAt(tap.render(SoundTap::kFrameSamples), 44100 + SoundTap::kFrameSamples);
}

TEST_F(SoundFacade, APauseStopsTheMusicAndTheUnpauseResumesIt) {
  // Before the music is set up, nothing changes, not even the flag.
  MorvaneSounds::pauseMusic();
  EXPECT_FALSE(MorvaneSounds::musicPaused);
  setUpLikeTheGame();
  tap.render(4410);
  MorvaneSounds::pauseMusic();
  EXPECT_TRUE(MorvaneSounds::musicPaused);
  EXPECT_EQ(heldMs(), 100);
  // The music switch cannot start it while the pause holds.
  MorvaneSounds::turnOnMusic();
  EXPECT_TRUE(silent(tap.render(SoundTap::kFrameSamples)));
  MorvaneSounds::unpauseMusic();
  EXPECT_FALSE(MorvaneSounds::musicPaused);
  expectMusicAt(tap.render(SoundTap::kFrameSamples), 4410);
}

TEST_F(SoundFacade, TheGamesEffectsPlayFrom51msAtTheirBaseVolumes) {
  setUpLikeTheGame();
  MorvaneSounds::turnOffMusic();
  auto snap2 = EmbedSounds::table()->members.at("Sound_Snap2")->create();
  const auto data = channelOf(*snap2);
  MorvaneSounds::playAssetStatic("Snap2");
  const size_t at = tap.render(3000);
  // 51 ms is frame 2249.1 of the data; the effect's base volume is 0.7.
  for (size_t i = 0; i < 3000; i += 7) {
    const double p = 2249.1 + static_cast<double>(i);
    const size_t k = static_cast<size_t>(p);
    const double expected = 0.7 * (data[k] + (data[k + 1] - data[k]) * (p - static_cast<double>(k)));
    ASSERT_NEAR(tap.left[at + i], expected, 1e-5) << i;
    ASSERT_NEAR(tap.right[at + i], expected, 1e-5) << i;
  }
  // The two finishing sounds are two effects and sound together.
  MorvaneSounds::playAssetStatic("LevelFinish");
  MorvaneSounds::playAssetStatic("LevelFinish3");
  EXPECT_EQ(rt::soundMixer().activeChannels(), 3);
}

TEST_F(SoundFacade, EveryButtonPressPlaysOneButtonClick) {
  setUpLikeTheGame();
  MorvaneSounds::turnOffMusic();
  MorvaneSounds::setButtonPressHook();
  ASSERT_TRUE(BitmapButton::onDownGlobal);
  const auto press = [] { BitmapButton::onDownGlobal(BitmapButton::onDownGlobalArgs.asList().items); };
  press();
  tap.render(SoundTap::kFrameSamples);
  auto click = SoundSkin::getSoundSkinObject("Sound_ButtonClick");
  ASSERT_TRUE(click && click->playing());
  EXPECT_DOUBLE_EQ(click->volume(), 0.6);
  press();  // a second quick press restarts the first
  EXPECT_NEAR(click->position(), 51, 1e-9);
  EXPECT_EQ(rt::soundMixer().activeChannels(), 1);
}

TEST_F(SoundFacade, TogglingTheMusicPausingAndFocusNeverClick) { expectNoClickThroughTogglesAndPauses(); }

}  // namespace
