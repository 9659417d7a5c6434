// The Android edition's facade: the music starts once and from then on only
// its volume changes.
#include "sound_facade_fixture.h"

namespace {

TEST_F(SoundFacade, MusicOffSilencesTheTrackWhichPlaysOnAndOnIsHeardWhereItGotTo) {
  setUpLikeTheGame();
  tap.render(4410);
  MorvaneSounds::musicON = false;
  MorvaneSounds::turnOffMusic();
  EXPECT_TRUE(silent(tap.render(44100)));
  EXPECT_NEAR(channelMs(), 1100, 0.01);
  MorvaneSounds::musicON = true;
  MorvaneSounds::turnOnMusic();
  expectMusicAt(tap.render(SoundTap::kFrameSamples), 4410 + 44100);
}

TEST_F(SoundFacade, FocusLostWhileTheMusicIsOnMutesItAtOnceAndFocusBackBringsItWhereItGotTo) {
  setUpLikeTheGame();
  tap.render(4410);
  // The focus handler's two steps.
  MorvaneSounds::pauseMusic();
  MorvaneSounds::musicPaused = true;
  EXPECT_TRUE(silent(tap.render(SoundTap::kFrameSamples)));
  EXPECT_TRUE(MorvaneSounds::getMusicPlayer().getTrack("lax")->isPlaying());
  MorvaneSounds::unpauseMusic();
  MorvaneSounds::musicPaused = false;
  expectMusicAt(tap.render(SoundTap::kFrameSamples), 4410 + SoundTap::kFrameSamples);
  // A press without a loss of focus before it changes nothing.
  MorvaneSounds::unpauseMusic();
  expectMusicAt(tap.render(SoundTap::kFrameSamples), 4410 + 2 * SoundTap::kFrameSamples);
}

TEST_F(SoundFacade, FocusLostWhileTheMusicIsOffKeepsItSilentThroughTheReturn) {
  setUpLikeTheGame();
  MorvaneSounds::musicON = false;
  MorvaneSounds::turnOffMusic();
  MorvaneSounds::pauseMusic();
  MorvaneSounds::musicPaused = true;
  EXPECT_TRUE(MorvaneSounds::musicPaused);
  MorvaneSounds::unpauseMusic();
  MorvaneSounds::musicPaused = false;
  EXPECT_TRUE(silent(tap.render(SoundTap::kFrameSamples)));
}

TEST_F(SoundFacade, FocusLostBeforeTheMusicIsSetUpStillLetsTheNextReturnStartIt) {
  // The handler runs before the game exists: the call changes nothing, the flag it writes holds.
  MorvaneSounds::pauseMusic();
  MorvaneSounds::musicPaused = true;
  setUpLikeTheGame();
  EXPECT_TRUE(silent(tap.render(SoundTap::kFrameSamples)));
  EXPECT_FALSE(MorvaneSounds::isMusicAudible());
  MorvaneSounds::unpauseMusic();
  MorvaneSounds::musicPaused = false;
  EXPECT_TRUE(MorvaneSounds::isMusicAudible());
  expectMusicAt(tap.render(SoundTap::kFrameSamples), 0);
  // From then on the track only changes its volume.
  MorvaneSounds::turnOffMusic();
  MorvaneSounds::turnOnMusic();
  expectMusicAt(tap.render(SoundTap::kFrameSamples), SoundTap::kFrameSamples);
}

TEST_F(SoundFacade, TogglingTheMusicPausingAndFocusNeverClick) { expectNoClickThroughTogglesAndPauses(); }

}  // namespace
