// One music track: its sound and channel, its volume, the position it holds
// in whole milliseconds while stopped or paused, and whether it loops.
#pragma once

#include <cstdint>
#include <memory>

#include "game/sound/SoundClass.h"
#include "runtime/sound.h"

class Track : public std::enable_shared_from_this<Track> {
 public:
  explicit Track(const SoundClass& soundClass);
  ~Track();
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;

  bool isPlaying() const { return playing; }
  bool isFinished() const { return finished; }
  double getVolume() const { return volume; }
  void resetPosition() { position = 0; }

  void play(bool loop = false, bool resetPosition = false);
  void stop();
  void pause();
  void unpause();
  void setVolume(double v);
  void destroy();

  // Read by the tests and the facade's own checks.
  int32_t getPosition() const { return position; }
  bool isPaused() const { return paused; }
  const std::shared_ptr<rt::SoundChannel>& getChannel() const { return channel; }

 private:
  void startChannel();
  void channelRepeated();
  void channelCompleted();

  std::shared_ptr<rt::Sound> sound;
  std::shared_ptr<rt::SoundChannel> channel;
  double volume = 1;
  int32_t position = 0;
  bool playing = false;
  bool loop = false;
  bool finished = false;
  bool paused = false;
  rt::SoundTransform transform;
};
