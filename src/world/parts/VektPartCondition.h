// The condition part: a Boolean state evaluated once per frame from the
// parts it names, read by keys, cameras, activators, emitters and other
// conditions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "world/VektPart.h"

namespace phys {
class Space;
}

class VektPartCondition : public VektPart {
 public:
  VektPartCondition(int32_t x, int32_t y);
  ~VektPartCondition() override;
  const char* getClassName() const override { return "VektPartCondition"; }

  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  void loadSaveData(const codec::Value& saveData) override;
  // The kind's copy of "cuid"; "" is an empty slot.
  int32_t getConnectedIDCount() const;
  std::string getConnectedID(int32_t index) const;
  // The part found for id number index, of any kind the lookup allows.
  void assignPart(int32_t index, const VektPartPtr& part);
  // "PositionXLowerThan": the reference part's path of ids, or none.
  std::optional<std::vector<std::string>> getIDPathList() const;
  void assignExternalObject(const VektPartPtr& part);
  void finishAssign();
  // Null when the host passed none.
  void setExternalCalls(const VektExternalInfo* externalInfo);
  void setPlaySoundFunction(const PlaySoundFunction& playSound);
  // Evaluation order; NaN without a "priority" value.
  double getPriority() const;
  void setSpace(phys::Space* space, bool force = false);
  // False once the part is no longer alive.
  bool update();
  // A destroyed condition keeps answering its last state.
  bool getState() const;
  void destroy() override;
};
