// STAND-IN for the sound facade, to be replaced by the game's sound and music
// players behind the same names: it keeps the music's state (set up, on,
// paused by a focus change, audible) without playing a track.
#pragma once

#include <string>

namespace rt {
class Registry;
}

class MorvaneSounds {
 public:
  MorvaneSounds() = delete;

  // The effect and music switches of the mute bar.
  static bool soundON;
  static bool musicON;

  // Plays the effect "Sound_" + name; nothing while effects are off.
  static void playAssetStatic(const std::string& name, bool loop = false, double volume = 1, double pan = 0);

  // The music is paused by a focus change; the focus handlers write it too.
  static bool musicPaused;

  // Registers the music track; until then the pause calls do nothing.
  static void initMusic();
  static void turnOnMusic();
  static void turnOffMusic();
  static void pauseMusic();
  static void unpauseMusic();

  static bool isMusicInitialized() { return musicInitialized; }
  static bool isMusicOn() { return musicOn; }
  // Whether the track would be heard now.
  static bool isMusicAudible() { return musicInitialized && musicOn && !musicSilenced; }

  // Makes the class reachable by its qualified name, "game.MorvaneSounds".
  static void registerClass(rt::Registry& registry);
  static void resetForTests();

 private:
  static bool musicInitialized;
  static bool musicOn;
  static bool musicSilenced;
};

// What a lookup of "game.MorvaneSounds" gives: the class's static
// operations and its pause flag.
struct MorvaneSoundsClass {
  void (*pauseMusic)() = nullptr;
  void (*unpauseMusic)() = nullptr;
  bool* musicPaused = nullptr;
};
