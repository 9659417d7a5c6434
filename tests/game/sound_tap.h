// Listens to the program's mixer as the audio device would: 44.1 kHz
// stereo, one game frame (735 samples) at a time, delivering the mixer's
// reports between frames as the frame loop does.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "runtime/sound.h"

class SoundTap {
 public:
  static constexpr int kRate = 44100;
  static constexpr size_t kFrameSamples = kRate / 60;

  // Renders `samples` more samples; returns where they begin in left/right.
  size_t render(size_t samples, size_t block = kFrameSamples) {
    const size_t begin = left.size();
    std::vector<float> buffer;
    while (samples > 0) {
      const size_t n = std::min(samples, block);
      buffer.assign(2 * n, 0.0f);
      rt::soundMixer().mix(buffer.data(), static_cast<int>(n), kRate);
      for (size_t i = 0; i < n; ++i) {
        left.push_back(buffer[2 * i]);
        right.push_back(buffer[2 * i + 1]);
      }
      rt::soundMixer().dispatchEvents();
      samples -= n;
    }
    return begin;
  }
  // Mixes without delivering the mixer's reports: the audio thread ran
  // ahead of the frame loop.
  void mixOnly(size_t samples) {
    std::vector<float> buffer(2 * samples);
    rt::soundMixer().mix(buffer.data(), static_cast<int>(samples), kRate);
  }
  size_t renderMs(double ms) { return render(static_cast<size_t>(std::lround(ms * kRate / 1000))); }

  std::span<const float> leftFrom(size_t begin, size_t count) const { return {left.data() + begin, count}; }

  std::vector<float> left, right;
};

// The program's mixer without its ramps while this lives, so the output is
// the sounds' own samples from the first one after a start or a change.
struct WithoutRamps {
  WithoutRamps() { rt::soundMixer().setRampMs(0); }
  ~WithoutRamps() { rt::soundMixer().setRampMs(rt::Mixer::kDefaultRampMs); }
  WithoutRamps(const WithoutRamps&) = delete;
  WithoutRamps& operator=(const WithoutRamps&) = delete;
};

inline double rms(std::span<const float> s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// The samples of one channel of a sound, as floats of full scale 1.
inline std::vector<float> channelOf(const rt::Sound& sound, int channel = 0) {
  const std::vector<int16_t> all = sound.samples();
  std::vector<float> out(sound.frames());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(all[i * static_cast<size_t>(sound.channels()) + static_cast<size_t>(channel)] / 32768.0);
  return out;
}

// The largest step from one sample to the next.
inline double largestStep(std::span<const float> s) {
  double step = 0;
  for (size_t i = 1; i < s.size(); ++i) step = std::max(step, static_cast<double>(std::fabs(s[i] - s[i - 1])));
  return step;
}
