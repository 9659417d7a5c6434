#include "game/MorvaneSounds.h"

#include <memory>

#include "runtime/display/registry.h"

bool MorvaneSounds::soundON = true;
bool MorvaneSounds::musicON = true;
bool MorvaneSounds::musicPaused = false;
bool MorvaneSounds::musicInitialized = false;
bool MorvaneSounds::musicOn = false;
bool MorvaneSounds::musicSilenced = false;

void MorvaneSounds::playAssetStatic(const std::string&, bool, double, double) {}

void MorvaneSounds::initMusic() { musicInitialized = true; }

void MorvaneSounds::turnOnMusic() {
  if (!musicInitialized) return;
  musicOn = true;
  // Switching the music on while a focus pause holds keeps it silent.
  musicSilenced = musicPaused;
}

void MorvaneSounds::turnOffMusic() { musicOn = false; }

void MorvaneSounds::pauseMusic() {
  if (!musicInitialized) return;
  if (!musicPaused && musicOn) {
    musicSilenced = true;
    musicPaused = true;
  }
}

void MorvaneSounds::unpauseMusic() {
  if (!musicInitialized) return;
  if (musicPaused && musicOn) {
    musicSilenced = false;
    musicPaused = false;
  }
}

void MorvaneSounds::registerClass(rt::Registry& registry) {
  registry.registerObject("game.MorvaneSounds",
                          std::make_shared<MorvaneSoundsClass>(MorvaneSoundsClass{
                              &MorvaneSounds::pauseMusic, &MorvaneSounds::unpauseMusic, &MorvaneSounds::musicPaused}));
}

void MorvaneSounds::resetForTests() {
  soundON = true;
  musicON = true;
  musicPaused = false;
  musicInitialized = false;
  musicOn = false;
  musicSilenced = false;
}
