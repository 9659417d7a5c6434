// The effect player and the music track player over the real mixer, heard
// through a tap: sounds whose every sample names its own frame show where
// each play starts, how loud and on which side it is.
#include <gtest/gtest.h>

#include <string>

#include "game/MorvaneSounds.h"
#include "game/sound/SoundSkin.h"
#include "game/sound/SoundSkinEvent.h"
#include "game/sound/TrackPlayer.h"
#include "runtime/display/registry.h"
#include "runtime/error.h"
#include "runtime/trace.h"
#include "sound_tap.h"

namespace {

constexpr int kCycle = 20000;

// Sample i is (i mod kCycle) + 1, at full scale 32768.
std::shared_ptr<rt::Sound> counting(double ms) {
  std::vector<int16_t> v(static_cast<size_t>(ms * SoundTap::kRate / 1000));
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(i % kCycle + 1);
  return rt::Sound::fromPcm16(std::move(v), 1, SoundTap::kRate);
}

// The frame of the sound that an output sample came from, at a known gain.
double frameOf(float sample, double gain) { return sample * 32768.0 / gain - 1; }

std::shared_ptr<SoundAssetClass> testEffects() {
  auto assets = std::make_shared<SoundAssetClass>();
  assets->name = "TestSounds";
  for (auto [name, ms, volume] : {std::tuple{"Sound_Count", 100.0, 0.8}, std::tuple{"Sound_Other", 200.0, 0.5}}) {
    assets->members.emplace(name, std::make_shared<SoundClass>(name, counting(ms)));
    assets->VOLUME.emplace(name, volume);
  }
  return assets;
}

class SoundPlayers : public ::testing::Test {
 protected:
  void SetUp() override {
    MorvaneSounds::resetForTests();
    rt::Registry::global().clear();
    SoundSkin::setAssetClass(testEffects());
    rt::soundMixer().setRampMs(0);  // every output sample names its frame
  }
  void TearDown() override {
    MorvaneSounds::resetForTests();
    rt::soundMixer().setRampMs(rt::Mixer::kDefaultRampMs);
  }
  SoundTap tap;
};

TEST_F(SoundPlayers, AnEffectStarts51msInAtItsBaseVolumeTimesTheFactorAndItsPan) {
  struct Case {
    double volume, pan, left, right;
  };
  const Case cases[] = {{1, 0, 1, 1}, {0.5, 0.5, 0.5, 1}, {1, -1, 1, 0}, {1, 2, 0, 1}, {1, -3, 1, 0}};
  for (const auto& c : cases) {
    MorvaneSounds::playAssetStatic("Count", false, c.volume, c.pan);
    const size_t at = tap.render(10);
    for (auto [side, gain] : {std::pair{&tap.left, c.left}, std::pair{&tap.right, c.right}}) {
      if (gain == 0) {
        EXPECT_EQ((*side)[at], 0) << c.pan;
        continue;
      }
      // 51 ms is frame 2249.1; the mixer reads between frames. Base volume 0.8.
      EXPECT_NEAR(frameOf((*side)[at], 0.8 * c.volume * gain), 2249.1, 0.01) << c.pan;
      EXPECT_NEAR(frameOf((*side)[at + 9], 0.8 * c.volume * gain), 2258.1, 0.01) << c.pan;
    }
  }
}

TEST_F(SoundPlayers, PlayingAnEffectAgainRestartsItOnItsOneChannel) {
  MorvaneSounds::playAssetStatic("Count");
  tap.renderMs(20);
  EXPECT_EQ(rt::soundMixer().activeChannels(), 1);
  MorvaneSounds::playAssetStatic("Count", false, 0.5);
  EXPECT_EQ(rt::soundMixer().activeChannels(), 1);
  const size_t at = tap.render(5);
  EXPECT_NEAR(frameOf(tap.left[at], 0.4), 2249.1, 0.01);
  // Another effect sounds beside it, on its own channel.
  MorvaneSounds::playAssetStatic("Other");
  EXPECT_EQ(rt::soundMixer().activeChannels(), 2);
  // Played to its end, it starts again from 51 ms with the new volume and pan.
  tap.renderMs(300);
  EXPECT_EQ(rt::soundMixer().activeChannels(), 0);
  MorvaneSounds::playAssetStatic("Count", false, 1, 1);
  const size_t again = tap.render(1);
  EXPECT_EQ(tap.left[again], 0);
  EXPECT_NEAR(frameOf(tap.right[again], 0.8), 2249.1, 0.01);
}

TEST_F(SoundPlayers, ALoopRepeatsExactlyFromTheStartPositionWithoutAGap) {
  auto player = [] {
    SoundSkin::playAsset("Sound_Count", 3);
    return SoundSkin::getSoundSkinObject("Sound_Count");
  }();
  std::vector<std::string> events;
  for (auto type : {SoundSkinEvent::SOUND_LOOP, SoundSkinEvent::SOUND_COMPLETE})
    player->addEventListener(type, [&](rt::Event& e) { events.push_back(e.type()); });
  // Each play runs from frame 2249.1 (51 ms) to the end at 4410; the next
  // takes over in the very next output sample, where the last one left off.
  const double start = 2249.1, end = 4410, playLength = end - start;
  const size_t at = tap.render(7000);
  for (size_t j = 0; j < 7000; ++j) {
    const double t = start + static_cast<double>(j);
    if (t >= start + 3 * playLength) {
      ASSERT_EQ(tap.left[at + j], 0) << j;
      continue;
    }
    const double p = start + std::fmod(t - start, playLength);
    ASSERT_NEAR(frameOf(tap.left[at + j], 0.8), std::min(p, end - 1), 0.02) << "output sample " << j;
  }
  EXPECT_EQ(events, (std::vector<std::string>{"soundSkinLoop", "soundSkinLoop", "soundSkinComplete"}));
  EXPECT_FALSE(player->playing());

  // Played with the loop switch: on without end.
  MorvaneSounds::playAssetStatic("Count", true);
  tap.render(20 * playLength);
  EXPECT_TRUE(player->playing());
  EXPECT_EQ(player->loops, 2147483647);
}

TEST_F(SoundPlayers, EffectsOffKeepNewOnesSilentAndLetPlayingOnesEnd) {
  MorvaneSounds::playAssetStatic("Other");
  tap.renderMs(10);
  MorvaneSounds::soundON = false;
  MorvaneSounds::playAssetStatic("Count");
  MorvaneSounds::stopAssetStatic("Other");
  EXPECT_EQ(rt::soundMixer().activeChannels(), 1);
  EXPECT_GT(rms(tap.leftFrom(tap.renderMs(10), 441)), 0);
  MorvaneSounds::soundON = true;
  MorvaneSounds::stopAssetStatic("Other");
  EXPECT_EQ(rt::soundMixer().activeChannels(), 0);
}

TEST_F(SoundPlayers, UnknownEffectsAndMissingClassesSayWhat) {
  {
    rt::TraceCapture trace;
    MorvaneSounds::playAssetStatic("Nope");
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"sound: Sound_Nope does not exist"});
    EXPECT_EQ(rt::soundMixer().activeChannels(), 0);
  }
  SoundSkin::resetForTests();
  try {
    SoundSkin::playAsset("Sound_Count");
    ADD_FAILURE();
  } catch (const rt::Error& e) {
    EXPECT_STREQ(e.what(), "Error: no sound asset class have been found, setAssetClass(...) before playing assets");
  }
  // A class registered as "Assets" serves without being named.
  rt::Registry::global().registerObject("Assets", testEffects());
  SoundSkin::playAsset("Sound_Count");
  EXPECT_EQ(rt::soundMixer().activeChannels(), 1);
}

TEST_F(SoundPlayers, APlayerMutesPansAndMovesAtOnce) {
  SoundSkin::playAsset("Sound_Other", 1, false, 0, 1, 0);
  auto player = SoundSkin::getSoundSkinObject("Sound_Other");
  tap.render(10);
  player->setMute(true);
  EXPECT_EQ(rms(tap.leftFrom(tap.render(10), 10)), 0);
  player->toggleMute();
  EXPECT_DOUBLE_EQ(player->volume(), 0.5);
  player->setPan(2);
  EXPECT_EQ(player->pan(), 1);
  size_t at = tap.render(1);
  EXPECT_EQ(tap.left[at], 0);
  EXPECT_NEAR(frameOf(tap.right[at], 0.5), 20, 0.01);
  // Position is clamped to the sound, and a playing player goes on from there.
  player->setPosition(-5);
  EXPECT_EQ(player->position(), 0);
  player->setPosition(1e9);
  EXPECT_DOUBLE_EQ(player->position(), player->length());
  player->setPosition(100);
  at = tap.render(1);
  EXPECT_NEAR(frameOf(tap.right[at], 0.5), 4410, 0.01);
  EXPECT_TRUE(player->playing());
}

TEST_F(SoundPlayers, TheLibraryPathFindsSoundsByClassNameAndDoesNotRestartThem) {
  rt::Registry::global().registerObject("sounds.Chime", std::make_shared<SoundClass>("sounds.Chime", counting(100)));
  SoundSkin::playLib("sounds.Chime");
  auto chime = SoundSkin::getSoundSkinObject("sounds.Chime");
  ASSERT_TRUE(chime && chime->playing());
  tap.render(441);
  SoundSkin::playLib("sounds.Chime");
  EXPECT_NEAR(chime->position(), 10, 1e-9);
  EXPECT_NEAR(chime->percentPlayback(), 0.1, 1e-9);
  SoundSkin::stopLib("sounds.Chime");
  EXPECT_FALSE(chime->playing());
  SoundSkin::disablePlayLib();
  SoundSkin::playLib("sounds.Chime");
  EXPECT_FALSE(chime->playing());

  rt::TraceCapture trace;
  SoundSkin::enablePlayLib();
  SoundSkin::playLib("sounds.Nope");
  SoundSkin::stopLib("sounds.Nope");
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{"ERROR: Sound sounds.Nope does not exist",
                                                     "Error: sound sounds.Nope does not exist"}));
  EXPECT_EQ(rt::soundMixer().activeChannels(), 0);
}

// --- music tracks ------------------------------------------------------------

class MusicTracks : public SoundPlayers {
 protected:
  SoundClass song{"Song", counting(1000)};
  SoundClass other{"Other", counting(500)};
  TrackPlayer player;
};

TEST_F(MusicTracks, StopHoldsTheWholeMillisecondAndPlayResumesThere) {
  player.addTrack("song", song, 0.5);
  player.playTrack("song", true);
  tap.render(1804);  // 40.907 ms
  player.stop("song");
  auto track = player.getTrack("song");
  EXPECT_EQ(track->getPosition(), 40);
  EXPECT_FALSE(track->isPlaying());
  EXPECT_EQ(rms(tap.leftFrom(tap.render(100), 100)), 0);
  player.playTrack("song", true);
  const size_t at = tap.render(2);
  EXPECT_NEAR(frameOf(tap.left[at], 0.5), 1764, 0.01);  // 40 ms
  // resetPosition starts a stopped track from 0.
  player.stop("song");
  player.playTrack("song", true, true);
  EXPECT_NEAR(frameOf(tap.left[tap.render(1)], 0.5), 0, 0.01);
}

TEST_F(MusicTracks, ALoopingTrackStartsAgainFromZeroWithoutAGap) {
  player.addTrack("song", song, 1);
  player.playTrack("song", true);
  tap.render(30000);
  player.stop("song");
  player.playTrack("song", true);  // from the held 680 ms
  const size_t held = 29988;
  const size_t at = tap.render(44100 - held + 10);
  EXPECT_NEAR(frameOf(tap.left[at], 1), held % kCycle, 0.01);
  // The last frame of the data, then at once the first.
  EXPECT_NEAR(frameOf(tap.left[at + 44099 - held], 1), 44099 % kCycle, 0.01);
  EXPECT_NEAR(frameOf(tap.left[at + 44100 - held], 1), 0, 0.01);
  auto track = player.getTrack("song");
  EXPECT_TRUE(track->isPlaying());
  EXPECT_FALSE(track->isFinished());
  // Stopped again, it holds its place in the new round.
  player.stop("song");
  EXPECT_EQ(track->getPosition(), 0);
}

TEST_F(MusicTracks, PlayingATrackThatPlaysChangesNothingButItsVolume) {
  player.addTrack("song", song, 0.5);
  player.playTrack("song", true);
  tap.render(441);
  player.setTempVolume(0);
  const size_t silent = tap.render(441);
  EXPECT_EQ(rms(tap.leftFrom(silent, 441)), 0);
  EXPECT_TRUE(player.getTrack("song")->isPlaying());
  player.playTrack("song", true);
  const size_t at = tap.render(1);
  EXPECT_NEAR(frameOf(tap.left[at], 0.5), 882, 0.01);  // not restarted
}

TEST_F(MusicTracks, PauseHoldsEveryTrackAndUnpauseResumesIt) {
  player.addTrack("song", song);
  player.addTrack("other", other);
  player.playTrack("song");
  tap.render(441);
  player.pause();
  EXPECT_EQ(rms(tap.leftFrom(tap.render(441), 441)), 0);
  player.playTrack("other");  // held back while paused
  EXPECT_EQ(rms(tap.leftFrom(tap.render(441), 441)), 0);
  EXPECT_TRUE(player.getTrack("other")->isPlaying());
  player.unpause();
  const size_t at = tap.render(1);
  EXPECT_NEAR(frameOf(tap.left[at], 1), 441 + 0 + 1, 0.01);  // song at 10 ms plus "other" from 0
}

TEST_F(MusicTracks, FadesStepByTheirSpeedAndSequencesMoveOn) {
  player.addTrack("song", song, 1);
  player.addTrack("other", other, 1);
  player.phaseInTrack("song");
  auto track = player.getTrack("song");
  for (int i = 0; i < 19; ++i) player.update();
  EXPECT_NEAR(track->getVolume(), 0.95, 1e-9);
  player.update();
  EXPECT_NEAR(track->getVolume(), 1, 1e-9);
  player.phaseOut("song");
  for (int i = 0; i < 20; ++i) player.update();
  EXPECT_FALSE(track->isPlaying());

  auto names = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"other", "song"});
  player.playSequence(names, true);
  EXPECT_TRUE(player.getTrack("other")->isPlaying());
  tap.renderMs(520);  // "other" runs out
  player.update();
  EXPECT_TRUE(track->isPlaying());
  EXPECT_EQ(track->getPosition(), 0);
}

TEST_F(MusicTracks, AStopBeforeTheEndIsReportedOutranksTheEnd) {
  player.addTrack("other", other);
  player.playTrack("other");
  tap.mixOnly(22050 + 100);  // past the end, not yet reported on the frame loop
  player.stop("other");
  rt::soundMixer().dispatchEvents();
  auto track = player.getTrack("other");
  EXPECT_FALSE(track->isPlaying());
  EXPECT_FALSE(track->isFinished());
}

TEST_F(MusicTracks, AnUnknownNameSaysSo) {
  try {
    player.playTrack("nope");
    ADD_FAILURE();
  } catch (const rt::Error& e) {
    EXPECT_STREQ(e.what(), "nope does not exist");
  }
}

}  // namespace
