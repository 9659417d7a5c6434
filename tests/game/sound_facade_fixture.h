// The sound facade as the game sets it up, with the built-in effects and
// music, heard through a tap on the program's mixer.
#pragma once

#include <gtest/gtest.h>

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
    music = EmbedSounds::Music_Lax().create();
    ASSERT_TRUE(music);
    musicLeft = channelOf(*music, 0);
  }
  void TearDown() override { MorvaneSounds::resetForTests(); }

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

  SoundTap tap;
  std::shared_ptr<rt::Sound> music;
  std::vector<float> musicLeft;
};
