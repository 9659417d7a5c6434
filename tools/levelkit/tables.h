// The game's fixed level tables, which the content has to fit: the play order
// (play position -> data slot) and each data slot's scale and offsets.
#pragma once

#include <array>

namespace levelkit {

inline constexpr int kSlots = 64;
inline constexpr int kPlayed = 60;

inline constexpr std::array<int, kPlayed> kLevelOrder = {
    1,  3,  20, 0,  33, 25, 30, 60, 2,  28, 61, 6,  7,  21, 36, 8,  43, 37, 5,  4,
    24, 11, 27, 17, 29, 42, 12, 10, 19, 39, 40, 26, 44, 9,  48, 46, 41, 18, 23, 38,
    45, 15, 13, 47, 34, 35, 22, 14, 16, 49, 56, 53, 63, 54, 62, 59, 52, 57, 55, 58};

inline constexpr std::array<double, kSlots> kLevelScales = {
    1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.15, 1.3, 1.3, 1.2, 1.1, 1.2, 1.2,
    1.3, 1.2, 1.1, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.4,  1.1, 1.2, 1.3, 1.3, 1.2, 1.3,
    1.3, 1.3, 1.2, 1.3, 1.3, 1.2, 1.2, 1.3, 1.3, 1.3,  1.2, 1.3, 1.3, 1.4, 1.3, 1.3,
    1.4, 1.3, 1.3, 1.2, 1.2, 1.3, 1.15, 1.3, 1.2, 1.2, 1.1, 1.2, 1.2, 1.3, 1.15, 1.3};

inline constexpr std::array<double, kSlots> kLevelOffsetsY = {
    25, 0, 25, 0, 0, 0,  0,  0, 25, 25, 0,  0, 25, 25, 0, -20, 25, 0, 0, 0, 0,  0,
    0,  0, 0,  0, 0, 0,  25, 20, 0, 0,  0,  0, 0,  0,  15, 0, 25, 25, 25, 0, 0,
    0,  25, 0, 25, 0, 25, 0,  25, 0, 0,  0,  0, 0,  0,  0,  0, 0,  0,  0,  0, 0};

inline constexpr double kLevelOffsetX = 0;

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
