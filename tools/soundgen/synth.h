// The building blocks of the game's sounds: oscillators, envelopes, noise and
// filters over plain float buffers at one sample rate. Deterministic: the same
// build makes the same samples, so the encoded files only change with the
// recipes.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace soundgen {

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

inline size_t samplesFor(double seconds) { return static_cast<size_t>(std::ceil(seconds * kRate)); }

// Rises over `attack` seconds, then falls exponentially with time constant `decay`.
inline double pluck(double t, double attack, double decay) {
  if (t < 0) return 0;
  const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  return rise * std::exp(-std::max(0.0, t - attack) / decay);
}

// A raised-cosine swell: 0 at 0, 1 from `attack` to `length - release`, 0 at `length`.
double swell(double t, double length, double attack, double release);

// xorshift: the same noise on every machine.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ / 2147483648.0 - 1.0);
  }
  uint32_t below(uint32_t n) {
    next();
    return state_ % n;
  }

 private:
  uint32_t state_;
};

// A sine whose frequency may change from sample to sample without a jump.
class Oscillator {
 public:
  double sine(double hz) {
    const double v = std::sin(phase_);
    phase_ += 2 * kPi * hz / kRate;
    if (phase_ > 2 * kPi) phase_ -= 2 * kPi;
    return v;
  }

 private:
  double phase_ = 0;
};

// Two-pole band-pass (constant peak gain), retunable per sample.
class BandPass {
 public:
  double run(double x, double hz, double q);

 private:
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class OnePole {
 public:
  double lowPass(double x, double hz) {
    const double a = std::exp(-2 * kPi * hz / kRate);
    y_ = (1 - a) * x + a * y_;
    return y_;
  }

 private:
  double y_ = 0;
};

// Takes the offset out: a 20 Hz high-pass, then the remaining mean spread
// over the sound as a smooth bump too slow to hear.
void removeDc(Buffer& b, size_t from);

// Short fades at both ends, so neither the start cut nor the end clicks.
void fadeEdges(Buffer& b, size_t from, double inSeconds, double outSeconds);

// The loudest 50 ms of the sound, as RMS: what a player hears of a short effect.
double shortTermLoudness(const Buffer& b);

double peak(const Buffer& b);

}  // namespace soundgen
