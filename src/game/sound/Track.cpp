#include "game/sound/Track.h"

#include <cmath>
#include <limits>

#include "runtime/numbers.h"

Track::Track(const SoundClass& soundClass) : sound(soundClass.create()) {}

Track::~Track() {
  if (channel) channel->stop();
}

void Track::play(bool loop_, bool resetPosition_) {
  if (playing) return;
  finished = false;
  playing = true;
  loop = loop_;
  if (resetPosition_) position = 0;
  if (!paused) startChannel();
}

void Track::startChannel() {
  if (channel) channel->stop();
  // A loop starts again from 0 at the end of the data: the mixer does it
  // there and then, so the seam has no gap; the track hears of it after.
  const int plays = loop ? std::numeric_limits<int>::max() : 1;
  channel = sound ? rt::soundMixer().play(sound, position, plays, transform, 0) : nullptr;
  if (!channel) {
    playing = false;
    return;
  }
  std::weak_ptr<Track> self = weak_from_this();
  channel->setOnRepeat([self] {
    if (auto t = self.lock()) t->channelRepeated();
  });
  channel->setOnComplete([self] {
    if (auto t = self.lock()) t->channelCompleted();
  });
}

// The data ran out and the loop began again from 0: finished, then played
// again with the position reset, as one step.
void Track::channelRepeated() {
  finished = false;
  playing = true;
  position = 0;
}

void Track::channelCompleted() {
  channel = nullptr;
  finished = true;
  playing = false;
  if (loop) play(true, true);
}

void Track::stop() {
  if (!playing) return;
  playing = false;
  finished = false;
  if (channel) {
    if (channel->playing()) position = rt::toInt32(std::floor(channel->positionMs()));
    // Also a channel that ended but has not reported yet: its report must not come.
    channel->stop();
  }
  channel = nullptr;
}

void Track::pause() {
  paused = true;
  if (playing) {
    stop();
    playing = true;
  }
}

void Track::unpause() {
  const bool resume = playing && paused;
  paused = false;
  if (resume) startChannel();
}

void Track::setVolume(double v) {
  volume = v;
  transform.volume = v;
  if (channel) channel->setTransform(transform);
}

void Track::destroy() {
  stop();
  channel = nullptr;
  transform = {};
  sound = nullptr;
}
