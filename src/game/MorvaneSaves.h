// The player's progress (which levels are completed, and which one was
// completed last) kept in the local storage record "MorvanisSave", and the
// fixed level tables: the play order and each data slot's scale and offsets.
//
// Play positions run 0 to 59 (the level shown is the position + 1); the
// scale and offset tables are indexed by data slot, 0 to 63.
//
// A stored record that cannot be read as it was written is not thrown away:
// a copy of its bytes is kept aside by the storage and its text in the
// record "MorvanisSave.damaged", whatever can still be read from it (each
// flag that reads as a Boolean, a latest level; from the raw bytes when the
// record's framing is damaged) is kept, and that is written back at once.
// When no copy can be kept, the record stays as it is for the next start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/NestedDataPool.h"

class MorvaneSaves {
 public:
  MorvaneSaves();
  MorvaneSaves(const MorvaneSaves&) = delete;
  MorvaneSaves& operator=(const MorvaneSaves&) = delete;

  // The suffix of the record that keeps a damaged record's text.
  static constexpr const char* damagedSuffix = ".damaged";

  // Reads the stored record, once per run. Errors are traced, never thrown.
  void load();
  // Writes the whole progress. Errors are traced, never thrown.
  void save();
  // Empties the progress and saves it at once.
  void clear();
  // Marks a play position completed and the latest one; does not save.
  void completeLevel(int32_t i);

  bool isLevelUnlocked(int32_t i) const;
  bool isLevelCompleted(int32_t i) const;
  int32_t getLatestCompletedLevel() const { return latestCompletedLevel; }
  int32_t getTotalLevels() const { return static_cast<int32_t>(levelOrder.size()); }
  // The completion flags, one per play position (more when a stored list was longer).
  const std::vector<bool>& getCompletedLevels() const { return completedLevels; }
  const std::string& getName() const { return name; }

  // Table look-ups; an index outside its table throws rt::Error.
  // By play position:
  int32_t getLevelIndex(int32_t i = 0) const;
  double getLevelScale(int32_t i) const;
  double getLevelOffsetX(int32_t i) const;
  double getLevelOffsetY(int32_t i) const;
  // By data slot:
  double getLevelScaleByLevelIndex(int32_t i) const;

 private:
  // What a stored record held that the game can use, and whether anything
  // in it had to be mended or dropped.
  struct Reading {
    bool hasLatest = false;
    double latest = -1;
    std::vector<bool> flags;
    std::string damage;  // empty when the record was sound
  };
  static Reading readTree(const codec::Value& root);
  static Reading salvageText(const std::string& text);
  void take(const Reading& r);
  bool keepDamagedText(const std::string& text);
  int32_t slotAt(int32_t position) const;
  static double tableAt(const std::vector<double>& table, int32_t i, const char* what);

  std::vector<bool> completedLevels;
  std::string name = "MorvanisSave";
  int32_t latestCompletedLevel = -1;
  std::vector<int32_t> levelOrder;
  std::vector<double> levelScales;
  std::vector<double> levelOffsetsY;
  std::vector<double> levelOffsetsX;
  NestedDataPool data;
};
