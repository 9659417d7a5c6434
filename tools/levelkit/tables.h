// What the content has to fit: the game's own level tables (play order, each
// data slot's scale and offsets, read from the game's header so there is one
// copy), the part counts, the snap limits and the design stage.
#pragma once

#include <array>

#include "game/LevelTables.h"

namespace levelkit {

inline constexpr int kSlots = level_tables::kSlotCount;
inline constexpr int kPlayed = level_tables::kPlayedCount;

inline constexpr const auto& kLevelOrder = level_tables::levelOrder;
inline constexpr const auto& kLevelScales = level_tables::levelScales;
inline constexpr const auto& kLevelOffsetsY = level_tables::levelOffsetsY;
inline constexpr double kLevelOffsetX = 0;
static_assert([] {
  for (double x : level_tables::levelOffsetsX)
    if (x != kLevelOffsetX) return false;
  return true;
}());

// Play position of a data slot, or -1 for the four slots that are never played.
constexpr int playPosition(int slot) {
  for (int i = 0; i < kPlayed; ++i)
    if (kLevelOrder[i] == slot) return i;
  return -1;
}

// Part counts rise along the play order: 3 parts for the first five levels,
// one more every five levels, 14 for the last five.
constexpr int targetPartCount(int position) { return position < 0 ? 8 : 3 + position / 5; }

// The puzzle snaps a part within these limits of its solved pose (inclusive).
inline constexpr double kSnapDistance = 10;
inline constexpr double kSnapAngle = 0.1;

// The design stage and where the template outline's origin is shown.
inline constexpr double kStageWidth = 640;
inline constexpr double kStageHeight = 480;
inline constexpr double kOriginX = 320;
inline constexpr double kOriginY = 240;

}  // namespace levelkit
