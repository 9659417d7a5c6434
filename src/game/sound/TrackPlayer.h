// Music tracks by name, each with a maximum volume: start and stop at once,
// a temporary volume on all, pause and resume all, fades by a fixed step on
// each update, and a list of tracks played one after another.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/sound/SoundClass.h"
#include "game/sound/Track.h"

class TrackPlayer {
 public:
  using Sequence = std::shared_ptr<const std::vector<std::string>>;

  // Every operation that takes a name throws rt::Error (name + " does not
  // exist") for a name no track has.
  void addTrack(const std::string& name, const SoundClass& soundClass, double maxVolume = 1);
  void playTrack(const std::string& name, bool loop = false, bool resetPosition = false);
  void stop(const std::string& name);
  void setTempVolume(double volume = 1);
  void phaseInTrack(const std::string& name, bool loop = false, bool resetPosition = false);
  void phaseOut(const std::string& name);
  void phaseOutAll();
  void playSequence(const Sequence& names, bool resetPosition = false);
  void phaseInSequence(const Sequence& names, bool resetPosition = false);
  void setPhaseVolumeSpeed(double speed) { phaseSpeed = speed; }
  void pause();
  void unpause();
  void stopAll();
  void destroy();
  void update();

  // The first track added under the name (throws as above).
  std::shared_ptr<Track> getTrack(const std::string& name) const;

 private:
  size_t indexOf(const std::string& name) const;
  size_t indexOf(const Track& track) const;
  void fadeIn(const std::shared_ptr<Track>& track, bool loop, bool resetPosition);
  std::string nameAfter(const std::string& name) const;

  double phaseSpeed = 0.05;
  Sequence sequence;
  std::shared_ptr<Track> CurrentInSequence;
  bool sequencePlaybackMode = false;
  bool paused = false;
  std::vector<std::shared_ptr<Track>> T;
  std::vector<std::string> N;
  std::vector<double> V;
  std::vector<std::shared_ptr<Track>> PIn;
  std::vector<std::shared_ptr<Track>> POut;
  std::vector<std::shared_ptr<Track>> Current;
  // Keyed by the list object itself, held weakly.
  std::map<std::weak_ptr<const std::vector<std::string>>, std::string,
           std::owner_less<std::weak_ptr<const std::vector<std::string>>>>
      LastInSequence;
};
