// The fifteen effects of the game, each a small recipe.
#pragma once

#include <string>
#include <vector>

#include "soundgen/synth.h"

namespace soundgen {

// The silence before every effect: the players start 51 ms into an effect,
// so the cut falls before anything sounds. The few ms past it keep the
// encoder's pre-echo of a sharp attack behind the cut too.
inline constexpr double kLeadInSeconds = 0.051 + 0.006;

struct Effect {
  std::string name;   // the effect's name in the game, "ButtonClick"
  double baseVolume;  // the game's base volume for it
  Buffer samples;     // mono, lead-in included, levelled
};

// Every effect, rendered, cleaned and levelled so that all sound equally loud
// at their base volumes. Throws std::runtime_error when an effect cannot
// reach that level without clipping.
std::vector<Effect> renderEffects();

// The level that every effect has at its base volume (short-term RMS).
inline constexpr double kEffectLoudness = 0.028;  // about -31 dBFS

}  // namespace soundgen
