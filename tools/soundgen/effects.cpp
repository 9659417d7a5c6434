#include "soundgen/effects.h"

#include <functional>
#include <stdexcept>
#include <string_view>

#include "game/sound/EffectTable.h"

namespace soundgen {

namespace {

// Renders `seconds` of sound, sample by sample, from a function of time.
Buffer render(double seconds, const std::function<double(double)>& f) {
  Buffer b(samplesFor(seconds));
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(f(static_cast<double>(i) / kRate));
  return b;
}

void mixInto(Buffer& into, const Buffer& b, double atSeconds, double gain = 1) {
  const size_t at = samplesFor(atSeconds);
  if (into.size() < at + b.size()) into.resize(at + b.size());
  for (size_t i = 0; i < b.size(); ++i) into[at + i] += static_cast<float>(b[i] * gain);
}

// A tick: a burst of band-passed noise over a quickly dying tone.
Buffer tick(double toneHz, double noiseHz, double decay, uint32_t seed, double seconds) {
  Noise noise(seed);
  Oscillator tone;
  BandPass band;
  return render(seconds, [&](double t) {
    const double n = band.run(noise.next(), noiseHz, 2.5) * pluck(t, 0.0005, decay * 0.4);
    return 0.7 * tone.sine(toneHz) * pluck(t, 0.001, decay) + 1.6 * n;
  });
}

// A struck bar: a few partials, the upper ones dying faster.
Buffer bell(double hz, const std::vector<double>& ratios, double decay, double seconds) {
  std::vector<Oscillator> partials(ratios.size());
  return render(seconds, [&](double t) {
    double v = 0;
    for (size_t k = 0; k < ratios.size(); ++k)
      v += partials[k].sine(hz * ratios[k]) * pluck(t, 0.002, decay / (1 + k)) / (1 + 0.7 * k);
    return v;
  });
}

// A whoosh: noise through a band that glides from one frequency to another,
// under a soft tone that follows it an octave down.
Buffer whoosh(double fromHz, double toHz, double seconds, uint32_t seed) {
  Noise noise(seed);
  BandPass band;
  Oscillator tone;
  return render(seconds, [&](double t) {
    const double u = t / seconds;
    const double hz = fromHz * std::pow(toHz / fromHz, u);
    const double env = swell(t, seconds, seconds * 0.35, seconds * 0.5);
    return env * (4.5 * band.run(noise.next(), hz * 2, 3) + 0.25 * tone.sine(hz / 2));
  });
}

const double kMajor[] = {261.63, 293.66, 329.63, 349.23, 392.00, 440.00, 493.88};  // C4 .. B4
double note(int degree, int octave) {
  const int d = ((degree % 7) + 7) % 7;
  return kMajor[d] * std::pow(2.0, octave - 4 + (degree - d) / 7);
}

Buffer buttonClick() { return tick(2200, 3800, 0.018, 11, 0.09); }

Buffer buttonClick2() {
  Buffer b = tick(1300, 2600, 0.02, 12, 0.08);
  mixInto(b, tick(1750, 3200, 0.02, 13, 0.08), 0.045, 0.8);
  return b;
}

Buffer buttonOver() {
  Oscillator o;
  return render(0.11, [&](double t) { return o.sine(620 + 2400 * t) * swell(t, 0.11, 0.02, 0.07); });
}

// Three rising arpeggios in C major that end on different chords.
Buffer jingle(const std::vector<std::pair<int, int>>& notes, double step, double ringSeconds) {
  Buffer b;
  for (size_t i = 0; i < notes.size(); ++i)
    mixInto(b, bell(note(notes[i].first, notes[i].second), {1, 2, 3.01, 4.2}, 0.45 + 0.1 * i, ringSeconds),
            step * static_cast<double>(i), i + 1 == notes.size() ? 1.0 : 0.8);
  return b;
}

Buffer levelFinish() { return jingle({{0, 5}, {2, 5}, {4, 5}, {0, 6}}, 0.11, 1.1); }
Buffer levelFinish2() { return jingle({{4, 4}, {6, 4}, {1, 5}, {4, 5}, {1, 6}}, 0.09, 1.0); }

// Plays with "LevelFinish": a soft chord swell with high glints in the same key.
Buffer levelFinish3() {
  Buffer b = render(1.5, [](double t) {
    double v = 0;
    for (int d : {0, 2, 4}) v += std::sin(2 * kPi * note(d, 4) * t) + 0.3 * std::sin(4 * kPi * note(d, 4) * t);
    return 0.3 * v * swell(t, 1.5, 0.25, 1.0);
  });
  Noise pick(31);
  for (int i = 0; i < 7; ++i) {
    const int degrees[] = {0, 2, 4, 5};
    mixInto(b, bell(note(degrees[pick.below(4)], 6), {1, 2.76}, 0.18, 0.4), 0.12 + 0.13 * i, 0.35);
  }
  return b;
}

// A part being lifted: a soft tap, a tone that rises an octave every 60 ms
// as it fades, and a breath of air going up.
Buffer partClick() {
  Oscillator rise;
  Buffer b = render(0.12, [&](double t) { return rise.sine(380 * std::pow(2.0, t / 0.06)) * pluck(t, 0.004, 0.035); });
  mixInto(b, bell(520, {1, 2.3, 3.9}, 0.015, 0.06), 0, 0.6);
  Noise noise(41);
  BandPass band;
  mixInto(b, render(0.1, [&](double t) {
            return band.run(noise.next(), 1200 + 8000 * t, 4) * swell(t, 0.1, 0.02, 0.07);
          }), 0, 3);
  return b;
}

// A gentle, steady blip: the game plays it very quietly.
Buffer partOver() {
  Oscillator o;
  return render(0.13, [&](double t) { return 0.8 * o.sine(740) * swell(t, 0.13, 0.012, 0.03); });
}

Buffer menuIn() { return whoosh(300, 1400, 0.34, 51); }
Buffer menuOut() { return whoosh(1400, 300, 0.34, 52); }

// A ratchet: a run of quick, slightly falling ticks.
Buffer ratchet(int teeth, double gap, double toneHz, uint32_t seed) {
  Buffer b;
  for (int i = 0; i < teeth; ++i)
    mixInto(b, tick(toneHz * (1 - 0.04 * i), 2400, 0.008, seed + static_cast<uint32_t>(i), 0.04), gap * i);
  return b;
}

Buffer rotateClick() { return ratchet(3, 0.028, 1500, 61); }
Buffer rotateClick2() { return ratchet(2, 0.035, 900, 71); }

// A dry snap: a crack of noise on a low thump.
Buffer snap() {
  Noise noise(81);
  OnePole low;
  Oscillator thump;
  return render(0.16, [&](double t) {
    const double crack = (noise.next() - low.lowPass(noise.next(), 1500)) * pluck(t, 0.0003, 0.006);
    return 1.5 * crack + 0.8 * thump.sine(150 - 200 * t) * pluck(t, 0.002, 0.03);
  });
}

// Snapping into place: a woody clack that drops in pitch, with body.
Buffer snap2() {
  Oscillator knock, body;
  Noise noise(91);
  BandPass band;
  return render(0.2, [&](double t) {
    const double k = knock.sine(880 * (1 - 0.3 * std::min(t / 0.02, 1.0))) * pluck(t, 0.0008, 0.022);
    const double b = body.sine(120) * pluck(t, 0.003, 0.05);
    return 0.8 * k + 0.7 * b + 1.2 * band.run(noise.next(), 3000, 1.5) * pluck(t, 0.0003, 0.004);
  });
}

// A magnetic catch: a bright metal ping.
Buffer snap3() {
  Buffer b = bell(1180, {1, 2.34, 3.65, 5.1}, 0.22, 0.45);
  mixInto(b, tick(600, 5000, 0.01, 101, 0.05), 0, 0.6);
  return b;
}

struct Recipe {
  const char* name;
  Buffer (*make)();
};

const Recipe kRecipes[] = {
    {"ButtonClick", buttonClick}, {"ButtonClick2", buttonClick2}, {"ButtonOver", buttonOver},
    {"LevelFinish", levelFinish}, {"LevelFinish2", levelFinish2}, {"LevelFinish3", levelFinish3},
    {"PartClick", partClick},     {"PartOver", partOver},         {"MenuIn", menuIn},
    {"MenuOut", menuOut},         {"RotateClick", rotateClick},   {"RotateClick2", rotateClick2},
    {"Snap", snap},               {"Snap2", snap2},               {"Snap3", snap3},
};

Buffer (*recipeFor(std::string_view name))() {
  for (const Recipe& r : kRecipes)
    if (name == r.name) return r.make;
  throw std::runtime_error("soundgen: no recipe for " + std::string(name));
}

// Highest peak an effect may have: headroom for the encoder's ripple.
constexpr double kMaxPeak = 0.9;

}  // namespace

std::vector<Effect> renderEffects() {
  std::vector<Effect> effects;
  for (const EffectEntry& e : kEffectTable) {
    Buffer sound = recipeFor(e.name)();
    const size_t lead = samplesFor(kLeadInSeconds);
    Buffer b(lead, 0.0f);
    b.insert(b.end(), sound.begin(), sound.end());
    b.resize(b.size() + samplesFor(0.01), 0.0f);  // room for the filters to settle
    removeDc(b, lead);
    fadeEdges(b, lead, 0.001, 0.008);
    const double gain = kEffectLoudness / (shortTermLoudness(b) * e.baseVolume);
    for (float& v : b) v = static_cast<float>(v * gain);
    if (peak(b) > kMaxPeak)
      throw std::runtime_error("soundgen: " + std::string(e.name) + " would clip at its level (peak " +
                               std::to_string(peak(b)) + ")");
    effects.push_back({std::string(e.name), e.baseVolume, std::move(b)});
  }
  return effects;
}

}  // namespace soundgen
