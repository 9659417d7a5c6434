// The data pool seen as a part list: records under the root key "partList",
// a group record nesting a "partList" of its own. The level files and the
// world-object file use it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/geometry.h"
#include "store/NestedDataPool.h"

class NestedPartList : public NestedDataPool {
 public:
  using Points = std::vector<rt::Point>;

  NestedPartList();

  void gotoPartList();
  void gotoGroup(int32_t index);
  void returnFromCurrentGroup();
  void gotoLastCreatedPart();
  void clear();

  int32_t getPartCount() const { return getCurrentArrayLength(); }
  std::string getPartType(int32_t index);
  // One value per key, in key order; a missing key is traced and gives undefined.
  std::vector<Value> getPartValues(const std::vector<std::string>& properties, int32_t index);
  // The record's live save data: the list owns it and releases it.
  Value getPartSaveDataReference(int32_t index);
  // A deep copy that the caller owns; a copy of save data that holds itself
  // holds itself too and is released only once emptied (codec::clearTree).
  Value getPartSaveDataCopy(int32_t index);
  Points getPartPoints(int32_t index, bool transformed = false);

  int32_t getGroupIndexBySaveDataProperty(const std::string& property, const Value& value);
  bool gotoGroupBySaveDataProperty(const std::string& property, const Value& value);

  void addPartRegular(const std::vector<std::string>& properties, const std::vector<Value>& values,
                      const Value& saveData, const std::optional<Points>& P = std::nullopt,
                      const std::optional<Points>& TP = std::nullopt);
  void addPartGroup(const std::vector<std::string>& properties, const std::vector<Value>& values,
                    const Value& saveData);

 private:
  // Enters record i of the list at the cursor and tells whether its
  // "saveData" holds the value under the key; the cursor stays in the record.
  bool enterAndMatch(int32_t i, const std::string& property, const Value& value);
};
