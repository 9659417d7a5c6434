// The fixed level tables: the play order (play position -> data slot) and the
// scale and offsets of each data slot. The progress record hands them to the
// game, and the level tools build and check the content against the same
// header, so the two can never drift apart.
#pragma once

#include <array>
#include <cstdint>

namespace level_tables {

// Data slots that hold a level, and play positions (levels shown 1 to 60).
inline constexpr int32_t kSlotCount = 64;
inline constexpr int32_t kPlayedCount = 60;

// The data slot of each play position. Slots 31, 32, 50 and 51 are never played.
inline constexpr std::array<int32_t, kPlayedCount> levelOrder = {
    1,  3,  20, 0,  33, 25, 30, 60, 2,  28,  // 0..9
    61, 6,  7,  21, 36, 8,  43, 37, 5,  4,   // 10..19
    24, 11, 27, 17, 29, 42, 12, 10, 19, 39,  // 20..29
    40, 26, 44, 9,  48, 46, 41, 18, 23, 38,  // 30..39
    45, 15, 13, 47, 34, 35, 22, 14, 16, 49,  // 40..49
    56, 53, 63, 54, 62, 59, 52, 57, 55, 58,  // 50..59
};

// By data slot: the level's scene scale, on top of the layout scale.
inline constexpr std::array<double, kSlotCount> levelScales = {
    1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3,  1.15,  // 0..9
    1.3, 1.3, 1.2, 1.1, 1.2, 1.2, 1.3, 1.2, 1.1,  1.3,   // 10..19
    1.3, 1.3, 1.3, 1.3, 1.3, 1.4, 1.1, 1.2, 1.3,  1.3,   // 20..29
    1.2, 1.3, 1.3, 1.3, 1.2, 1.3, 1.3, 1.2, 1.2,  1.3,   // 30..39
    1.3, 1.3, 1.2, 1.3, 1.3, 1.4, 1.3, 1.3, 1.4,  1.3,   // 40..49
    1.3, 1.2, 1.2, 1.3, 1.15, 1.3, 1.2, 1.2, 1.1, 1.2,   // 50..59
    1.2, 1.3, 1.15, 1.3,                                 // 60..63
};

// By data slot: the shift of the centred scene in level units, down when positive.
inline constexpr std::array<double, kSlotCount> levelOffsetsY = {
    25, 0, 25, 0,  0,  0,   0,  0, 25, 25,  // 0..9
    0,  0, 25, 25, 0,  -20, 25, 0, 0,  0,   // 10..19
    0,  0, 0,  0,  0,  0,   0,  0, 25, 20,  // 20..29
    0,  0, 0,  0,  0,  0,   15, 0, 25, 25,  // 30..39
    25, 0, 0,  0,  25, 0,   25, 0, 25, 0,   // 40..49
    25, 0, 0,  0,  0,  0,   0,  0, 0,  0,   // 50..59
    0,  0, 0,  0,                           // 60..63
};

// By data slot: every level is centred horizontally.
inline constexpr std::array<double, kSlotCount> levelOffsetsX = {};

}  // namespace level_tables
