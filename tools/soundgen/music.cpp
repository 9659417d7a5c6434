/*
 * Renders a 48-second stereo loop by summing voices into two circular buffers. Chords and bass go
 * in first, then a melody drawn from a seeded random walk; each note is a function of its own
 * time, which the loop samples and pans. The echo comes after all the notes because it reads the
 * finished mix, and the last step scales the buffers and moves them out.
 */
#include "soundgen/music.h"

#include <algorithm>
#include <array>

namespace soundgen {

namespace {

constexpr double kBeat = 60.0 / 80;
constexpr int kBars = 16;
constexpr double kLength = kBars * 4 * kBeat;

double midiHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

class Loop {
 public:
  // right_ takes its size from left_, so left_ must stay declared first.
  Loop() : left_(samplesFor(kLength), 0.0f), right_(left_.size(), 0.0f) {}

  size_t size() const { return left_.size(); }

  // Adds a voice of `seconds` from `at`, wrapping past the end.
  template <class F>
  void add(double at, double seconds, double pan, F&& voice) {
    const size_t start = samplesFor(at), n = samplesFor(seconds);
    // The near side stays at full gain and only the far side drops: pan -0.35 gives 1 on the left
    // and 0.65 on the right.
    const double gl = std::min(1.0, 1 - pan), gr = std::min(1.0, 1 + pan);
    for (size_t i = 0; i < n; ++i) {
      const double v = voice(static_cast<double>(i) / kRate);
      const size_t k = (start + i) % size();
      left_[k] += static_cast<float>(v * gl);
      right_[k] += static_cast<float>(v * gr);
    }
  }

  // A ping-pong echo, run until it repeats with the loop.
  void echo(double delaySeconds, double feedback, double wet) {
    const size_t d = samplesFor(delaySeconds), n = size();
    Buffer dl(d, 0.0f), dr(d, 0.0f);
    Buffer outL(n), outR(n);
    // The delay lines carry over from pass to pass while the dry input stays untouched, so each
    // pass overwrites the output with one whose start also holds the echoes of the end.
    for (size_t pass = 0; pass < 3; ++pass)
      for (size_t i = 0; i < n; ++i) {
        const size_t k = (pass * n + i) % d;
        const float el = dl[k], er = dr[k];
        dl[k] = static_cast<float>(right_[i] * 0.5 + er * feedback);
        dr[k] = static_cast<float>(left_[i] * 0.5 + el * feedback);
        outL[i] = static_cast<float>(left_[i] + wet * el);
        outR[i] = static_cast<float>(right_[i] + wet * er);
      }
    left_.swap(outL);
    right_.swap(outR);
  }

  Stereo take(double peakWanted) {
    // One gain for both channels keeps the stereo balance; silence gets gain 1 instead of a
    // division by zero.
    double p = std::max(peak(left_), peak(right_));
    const double gain = p > 0 ? peakWanted / p : 1;
    for (auto* ch : {&left_, &right_})
      for (float& v : *ch) v = static_cast<float>(v * gain);
    return {std::move(left_), std::move(right_)};
  }

 private:
  Buffer left_, right_;
};

// Chord of each pair of bars, as MIDI keys: Cmaj7, Am7, Fmaj7, G6.
const std::array<std::array<int, 4>, 4> kChords = {{
    {48, 55, 59, 64},
    {45, 52, 55, 60},
    {41, 48, 52, 57},
    {43, 50, 52, 59},
}};

void pads(Loop& loop) {
  for (int bar = 0; bar < kBars; bar += 2) {
    const auto& chord = kChords[(bar / 2) % 4];
    // A pair of bars lasts 6 s but its chord 8.5 s, so it fades out under the next; the last pair
    // starts at 42 s and wraps 2.5 s onto the opening.
    const double at = bar * 4 * kBeat, len = 8 * kBeat + 2.5;
    for (size_t v = 1; v < chord.size(); ++v) {
      const double hz = midiHz(chord[v] + 12);
      const double pan = v % 2 ? -0.35 : 0.35;
      loop.add(at, len, pan, [hz, len, lfo = 0.3 + 0.07 * static_cast<double>(v)](double t) {
        const double wobble = 1 + 0.002 * std::sin(2 * kPi * lfo * t);
        const double a = 2 * kPi * hz * t * wobble;
        return 0.05 * swell(t, len, 1.8, 2.8) * (std::sin(a) + 0.12 * std::sin(2 * a) + 0.5 * std::sin(a * 1.003));
      });
    }
    // Bass: the root on each bar of the pair.
    for (int b = 0; b < 2; ++b) {
      const double hz = midiHz(chord[0]);
      loop.add(at + b * 4 * kBeat, 4 * kBeat + 0.6, 0, [hz](double t) {
        const double a = 2 * kPi * hz * t;
        return 0.16 * pluck(t, 0.04, 1.6) * swell(t, 4 * kBeat + 0.6, 0.01, 0.6) * (std::sin(a) + 0.2 * std::sin(2 * a));
      });
    }
  }
}

// A soft electric-piano line on the pentatonic scale, leaning on chord tones.
void melody(Loop& loop) {
  const int scale[] = {60, 62, 64, 67, 69, 72, 74, 76};
  // Eighth-note rhythm of two bars: 1 plays, 0 rests.
  const int rhythm[2][16] = {{1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                             {1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0}};
  Noise choice(2027);
  int degree = 4;
  for (int bar = 0; bar < kBars; bar += 2) {
    const auto& chord = kChords[(bar / 2) % 4];
    const int* pattern = rhythm[(bar / 2) % 2];
    for (int e = 0; e < 16; ++e) {
      if (!pattern[e]) continue;
      // Moves -2 to 2 scale degrees, held within the eight notes. Only sounding steps draw a
      // number, so changing the rhythm also changes the notes that follow.
      degree = std::clamp(degree + static_cast<int>(choice.below(5)) - 2, 0, 7);
      int key = scale[degree];
      // On the first beat of each bar, the nearest chord tone.
      if (e % 8 == 0) {
        int best = key;
        for (int c : chord)
          for (int k = c + 12; k <= 80; k += 12)
            if (std::abs(k - key) < std::abs(best - key) || best == key) best = k;
        key = best;
      }
      const double hz = midiHz(key);
      // An eighth lasts 0.375 s: bar 2, step 3 is eighth 19, at 7.125 s.
      const double at = (bar * 8 + e) * kBeat / 2;
      const double pan = (e % 4 < 2) ? -0.25 : 0.25;
      loop.add(at, 2.2, pan, [hz](double t) {
        // The modulation dies away faster than the note, which starts bright and settles towards a
        // plain sine.
        const double index = 1.2 * std::exp(-t / 0.25);
        const double m = std::sin(2 * kPi * hz * t);
        return 0.11 * pluck(t, 0.004, 0.7) * swell(t, 2.2, 0.001, 0.3) * std::sin(2 * kPi * hz * t + index * m);
      });
    }
  }
}

}  // namespace

Stereo renderMusic() {
  Loop loop;
  pads(loop);
  melody(loop);
  loop.echo(3 * kBeat / 2, 0.35, 0.45);
  return loop.take(0.8);
}

}  // namespace soundgen
