/*
 * Switches one looping music track and named effects on and off, with all state held in statics.
 * Music requests pass two gates, the set-up flag from initMusic and the focus pause flag, before
 * musicUp or musicDown applies the edition's way of sounding or silencing the track. Effects skip
 * those gates and depend on soundON alone, and button presses reach them through a global hook.
 */
#include "game/MorvaneSounds.h"

#include <cstdint>
#include <limits>
#include <memory>

#include "build_config.h"
#include "game/sound/EmbedSounds.h"
#include "game/sound/SoundSkin.h"
#include "game/sound/TrackPlayer.h"
#include "graphics/BitmapButton.h"
#include "runtime/display/registry.h"
#include "runtime/sound.h"

namespace {

constexpr const char* kTrack = "lax";

// Made on first use and returned by reference, so that resetForTests can put a new player in its
// place.
std::unique_ptr<TrackPlayer>& musicPlayer() {
  static auto player = std::make_unique<TrackPlayer>();
  return player;
}

}  // namespace

double MorvaneSounds::musicVolume = 0.2;
bool MorvaneSounds::created = false;
bool MorvaneSounds::firstStartMobile = false;
bool MorvaneSounds::soundON = true;
bool MorvaneSounds::musicON = true;
bool MorvaneSounds::musicPaused = false;

TrackPlayer& MorvaneSounds::getMusicPlayer() { return *musicPlayer(); }

void MorvaneSounds::initMusic() {
  created = true;
  musicPlayer()->addTrack(kTrack, EmbedSounds::Music_Lax(), musicVolume);
}

// Android: the one start of the track; from then on only its volume changes.
void MorvaneSounds::startTrack() {
  // Later calls do nothing, so a track silenced by volume 0 is not started a second time.
  if (firstStartMobile) return;
  firstStartMobile = true;
  musicPlayer()->playTrack(kTrack, true);
}

// On Android the track starts here if it has not yet: a loss of focus
// before the music was set up kept the first turnOnMusic from starting it.
void MorvaneSounds::musicUp() {
  if constexpr (CONFIG::android) {
    startTrack();
    musicPlayer()->setTempVolume(musicVolume);
  } else {
    musicPlayer()->playTrack(kTrack, true);
  }
}

void MorvaneSounds::musicDown() {
  if constexpr (CONFIG::android)
    musicPlayer()->setTempVolume(0);
  else
    musicPlayer()->stop(kTrack);
}

void MorvaneSounds::turnOnMusic() {
  if (!created || musicPaused) return;
  musicUp();
}

void MorvaneSounds::turnOffMusic() {
  if (!created || musicPaused) return;
  musicDown();
}

void MorvaneSounds::pauseMusic() {
  if (!created) return;
  if (!musicPaused && musicON) musicDown();
  // Set even when the music is switched off, so turnOnMusic is refused until unpauseMusic runs.
  musicPaused = true;
}

void MorvaneSounds::unpauseMusic() {
  if (!created) return;
  // Calls musicUp directly: turnOnMusic would return early, as the pause flag is still set here.
  if (musicPaused && musicON) musicUp();
  musicPaused = false;
}

void MorvaneSounds::playAssetStatic(const std::string& name, bool loop, double volume, double pan) {
  if (!soundON) return;
  // Looping is a play count of 2147483647, not a separate mode.
  const double count = loop ? std::numeric_limits<int32_t>::max() : 1;
  SoundSkin::playAsset("Sound_" + name, count, false, SoundSkin::PlayHeadMP3_LAME_64Bit, volume, pan);
}

void MorvaneSounds::stopAssetStatic(const std::string& name) {
  if (soundON) SoundSkin::stopAsset("Sound_" + name);
}

void MorvaneSounds::setButtonPressHook() {
  BitmapButton::onDownGlobal = [](const std::vector<codec::Value>& args) {
    // Arguments past the end of the list read as a default Value, so the one-element list below is
    // enough to play "Sound_ButtonClick".
    const auto arg = [&](size_t i) { return i < args.size() ? args[i] : codec::Value(); };
    playAssetStatic(arg(0).toText(), arg(1).toBoolean(), arg(2).isAbsent() ? 1 : arg(2).toNumber(),
                    arg(3).isAbsent() ? 0 : arg(3).toNumber());
  };
  BitmapButton::onDownGlobalArgs = codec::Value::array({codec::Value(std::string("ButtonClick"))});
}

bool MorvaneSounds::isMusicAudible() {
  // The track exists only after initMusic has added it. On Android a silenced track keeps playing,
  // so the volume test below is what tells it from an audible one.
  if (!created) return false;
  const auto track = musicPlayer()->getTrack(kTrack);
  return track->isPlaying() && !track->isPaused() && track->getVolume() > 0 && track->getChannel() &&
         track->getChannel()->playing();
}

void MorvaneSounds::registerClass(rt::Registry& registry) {
  registry.registerObject("game.MorvaneSounds",
                          std::make_shared<MorvaneSoundsClass>(MorvaneSoundsClass{
                              &MorvaneSounds::pauseMusic, &MorvaneSounds::unpauseMusic, &MorvaneSounds::musicPaused}));
}

void MorvaneSounds::resetForTests() {
  musicPlayer()->destroy();
  // Frees the old player, so a reference taken earlier from getMusicPlayer must not be used after
  // this.
  musicPlayer() = std::make_unique<TrackPlayer>();
  SoundSkin::resetForTests();
  rt::soundMixer().stopAll();
  BitmapButton::onDownGlobal = nullptr;
  BitmapButton::onDownGlobalArgs = codec::Value();
  musicVolume = 0.2;
  created = false;
  firstStartMobile = false;
  soundON = true;
  musicON = true;
  musicPaused = false;
}
