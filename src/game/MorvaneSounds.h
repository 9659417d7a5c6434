// The one place through which the game makes sound: the effects and music
// switches, the music's pause flag for a loss of focus, effects by name
// through the effect player, and the one music track "lax".
//
// The editions differ only in how the music goes off: the web edition stops
// the track and later resumes it where it stopped; the Android edition
// starts it once and from then on only sets its volume.
#pragma once

#include <string>

class TrackPlayer;

namespace rt {
class Registry;
}

class MorvaneSounds {
 public:
  MorvaneSounds() = delete;

  static bool created;
  static bool firstStartMobile;
  static bool soundON;
  static bool musicON;
  // The music is held back because the app lost focus; the focus handlers write it too.
  static bool musicPaused;

  // Registers the music track; until then every music operation does nothing.
  static void initMusic();
  static void turnOnMusic();
  static void turnOffMusic();
  static void pauseMusic();
  static void unpauseMusic();

  // Plays the effect `name` once (endlessly with loop), at its base volume
  // times `volume`, at `pan`, from 51 ms into its data, when effects are on.
  static void playAssetStatic(const std::string& name, bool loop = false, double volume = 1, double pan = 0);
  static void stopAssetStatic(const std::string& name);
  // Every press of any enabled bitmap button then plays "ButtonClick".
  static void setButtonPressHook();

  static bool isMusicInitialized() { return created; }
  static bool isMusicOn() { return musicON; }
  // Whether the music track sounds now: playing, unpaused, above volume 0.
  static bool isMusicAudible();
  static TrackPlayer& getMusicPlayer();

  // Makes the class reachable by its qualified name, "game.MorvaneSounds".
  static void registerClass(rt::Registry& registry);
  // Back to the state of a fresh start: no players, nothing sounding.
  static void resetForTests();

 private:
  static void startTrack();
  // The music heard or silenced by each edition's rule: the Android edition
  // keeps its one track running and only changes its volume.
  static void musicUp();
  static void musicDown();

  static double musicVolume;
};

// What a lookup of "game.MorvaneSounds" gives: the class's static
// operations and its pause flag.
struct MorvaneSoundsClass {
  void (*pauseMusic)() = nullptr;
  void (*unpauseMusic)() = nullptr;
  bool* musicPaused = nullptr;
};
