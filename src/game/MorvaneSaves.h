// STAND-IN for the progress record, to be replaced behind the same names: the
// completion flags and the latest completed level in memory only, with the
// unlock rule the level select reads.
#pragma once

#include <array>
#include <cstdint>

#include "game/LevelTables.h"

class MorvaneSaves {
 public:
  int32_t getTotalLevels() const { return level_tables::kPlayedCount; }
  int32_t getLevelIndex(int32_t position) const {
    return position >= 0 && position < level_tables::kPlayedCount ? level_tables::levelOrder[position] : 0;
  }
  int32_t getLatestCompletedLevel() const { return latestCompletedLevel; }
  bool isLevelCompleted(int32_t position) const {
    return position >= 0 && position < level_tables::kPlayedCount && completedLevels[position];
  }
  void completeLevel(int32_t position) {
    if (position < 0 || position >= level_tables::kPlayedCount) return;
    completedLevels[position] = true;
    latestCompletedLevel = position;
  }
  // Position 0, a completed position and the one after a completed one.
  bool isLevelUnlocked(int32_t position) const {
    if (position < 0 || position >= level_tables::kPlayedCount) return false;
    return position == 0 || completedLevels[position] || completedLevels[position - 1];
  }
  void clear() {
    completedLevels.fill(false);
    latestCompletedLevel = -1;
  }
  void save() {}

 private:
  std::array<bool, level_tables::kPlayedCount> completedLevels{};
  int32_t latestCompletedLevel = -1;
};
