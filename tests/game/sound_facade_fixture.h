// The sound facade as the game sets it up, with the built-in effects and
// music, heard through a tap on the program's mixer.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "game/MorvaneSounds.h"
#include "game/sound/EmbedSounds.h"
#include "game/sound/SoundSkin.h"
#include "game/sound/TrackPlayer.h"
#include "runtime/display/registry.h"
#include "sound_tap.h"

class SoundFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    MorvaneSounds::resetForTests();
    // The output read back sample for sample; the click tests turn the ramps on.
    rt::soundMixer().setRampMs(0);
    music = EmbedSounds::Music_Lax().create();
    ASSERT_TRUE(music);
    musicLeft = channelOf(*music, 0);
  }
  void TearDown() override {
    MorvaneSounds::resetForTests();
    rt::soundMixer().setRampMs(rt::Mixer::kDefaultRampMs);
  }

  // The game controller's sound set-up.
  void setUpLikeTheGame() {
    SoundSkin::setAssetClass(EmbedSounds::table());
    MorvaneSounds::initMusic();
    MorvaneSounds::turnOnMusic();
  }
  int32_t heldMs() const { return MorvaneSounds::getMusicPlayer().getTrack("lax")->getPosition(); }
  double channelMs() const {
    const auto& ch = MorvaneSounds::getMusicPlayer().getTrack("lax")->getChannel();
    return ch ? ch->positionMs() : -1;
  }
  // The music's left channel at volume 0.2, from its sample `from` on.
  void expectMusicAt(size_t at, size_t from, size_t count = 64) {
    for (size_t i = 0; i < count; ++i)
      ASSERT_NEAR(tap.left[at + i], 0.2f * musicLeft[(from + i) % musicLeft.size()], 1e-6) << i;
  }
  bool silent(size_t at, size_t count = SoundTap::kFrameSamples) const {
    return rms(tap.leftFrom(at, count)) == 0 && rms(std::span<const float>(tap.right.data() + at, count)) == 0;
  }

  // With the game's ramps: the music toggled off and on, a loss of focus
  // and its return, the player's pause and unpause, each at a place in mid
  // waveform; nothing the listener hears steps further from one sample to
  // the next than the music itself does.
  void expectNoClickThroughTogglesAndPauses() {
    rt::soundMixer().setRampMs(rt::Mixer::kDefaultRampMs);
    setUpLikeTheGame();
    const std::function<void()> actions[] = {
        [] { MorvaneSounds::musicON = false; MorvaneSounds::turnOffMusic(); },
        [] { MorvaneSounds::musicON = true; MorvaneSounds::turnOnMusic(); },
        [] { MorvaneSounds::pauseMusic(); MorvaneSounds::musicPaused = true; },
        [] { MorvaneSounds::unpauseMusic(); MorvaneSounds::musicPaused = false; },
        [] { MorvaneSounds::getMusicPlayer().pause(); },
        [] { MorvaneSounds::getMusicPlayer().unpause(); },
    };
    size_t gap = 10007;
    for (int round = 0; round < 3; ++round)
      for (const auto& act : actions) {
        tap.render(gap);
        act();
        gap = gap * 7 % 4409 + 911;  // somewhere else in the waveform each time
      }
    tap.render(4410);
    const double own = 0.2 * std::max(largestStep(channelOf(*music, 0)), largestStep(channelOf(*music, 1)));
    EXPECT_LE(largestStep(tap.left), own);
    EXPECT_LE(largestStep(tap.right), own);
    EXPECT_GT(rms(tap.left), 0.01);  // the music was heard between the steps
  }

  SoundTap tap;
  std::shared_ptr<rt::Sound> music;
  std::vector<float> musicLeft;
};
