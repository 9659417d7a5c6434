// The game's fifteen effects with their base volumes, in the table's order.
// The synthesiser (tools/soundgen) levels each effect for its base volume, so
// both read this one list.
#pragma once

#include <array>
#include <string_view>

struct EffectEntry {
  std::string_view name;  // the effect's name; its sound is "Sound_" + name
  double baseVolume;
};

inline constexpr std::array<EffectEntry, 15> kEffectTable = {{
    {"ButtonClick", 0.6},
    {"ButtonClick2", 1},
    {"ButtonOver", 0.7},
    {"LevelFinish", 0.7},
    {"LevelFinish2", 0.7},
    {"LevelFinish3", 0.7},
    {"PartClick", 0.5},
    {"PartOver", 0.05},
    {"MenuIn", 0.7},
    {"MenuOut", 0.7},
    {"RotateClick", 0.7},
    {"RotateClick2", 0.2},
    {"Snap", 0.7},
    {"Snap2", 0.7},
    {"Snap3", 0.7},
}};
