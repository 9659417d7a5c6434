// The puzzle's art, registered by class name:
// - "MC_Filters": a clip whose named children carry filter lists: the state
//   sets (shadow, part_static, part_mouseOver, part_mouseDown, part_snapped,
//   part_back) and one set per data slot, "level1".."level64", each with a
//   child "inside" whose filters come first;
// - "WoodTexture": a seamless wood bitmap, meant to be laid at 45 degrees;
// - "MC_Connection": the hinge pin, centred on its origin.
// The first level's pointer hint, "MC_Tutorial", is the screens' (TutorialArt.h).
#pragma once

#include <cstdint>

namespace rt {
class Registry;
}

namespace art {

// Side of the wood tile in pixels; the pattern wraps at it on both axes.
inline constexpr int kWoodTextureSize = 128;
// Radius of the hinge pin in scene units.
inline constexpr double kHingeRadius = 5;

void registerPuzzleArt(rt::Registry& registry);

}  // namespace art
