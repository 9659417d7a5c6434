// The condition part: a Boolean state evaluated once per frame from the
// parts it names, read by keys, cameras, activators, emitters and other
// conditions.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "world/VektPart.h"

namespace phys {
class Body;
class BreakListener;
class Joint;
class Space;
}  // namespace phys
class VektPartBody;
class VektPartConstraint;
class VektPartKey;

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
  // Null when the host passed none. A host call that does not resolve is
  // traced and that feature is dropped; the level still links.
  void setExternalCalls(const VektExternalInfo* externalInfo);
  void setPlaySoundFunction(const PlaySoundFunction& playSound);
  // Evaluation order; NaN without a "priority" value.
  double getPriority() const;
  void setSpace(phys::Space* space, bool force = false);
  // False once the part is no longer alive.
  bool update();
  // A destroyed condition keeps answering its last state.
  bool getState() const { return state; }
  void destroy() override;

 private:
  using Test = bool (VektPartCondition::*)();
  using Member = std::function<bool(size_t)>;

  // One test over count members: compared with equalTo, combined by all.
  bool runTest(size_t count, const Member& member);
  bool updateCondition();
  bool updateKey();
  bool updateJointBreak();
  bool updateCollisionAny();
  bool updateCrushFactor();
  bool updateTotalContactsImpulse();
  bool updateDistanceFromInit();
  bool updateVelocityWithAngularVelocityRatio();
  bool updatePositionXLowerThan();
  // The engine body of a member that is alive and in a space, else null;
  // awake too unless sleepOk.
  phys::Body* activeBody(size_t i, bool sleepOk) const;
  void constraintBreakHandler(const std::shared_ptr<phys::Joint>& joint);
  void markJointBroken(size_t i);
  void tryExternalSend(const VektPart& member);
  void frameSends();
  void send(const std::vector<codec::Value>& arguments) const;

  double crushFactor;
  double totalContactsImpulse;
  double distanceFromInit;
  double velocityWithAngularVelocityRatio;
  bool all = true;
  bool equalTo = true;
  bool selfDestructOnTrue = false;
  std::string playSoundOnTrue;
  PlaySoundFunction PlaySoundFunction_;
  bool state = false;
  std::unique_ptr<phys::BreakListener> constraintListener;
  std::shared_ptr<VektPartBody> externalObject;
  bool useExternalCondition = false;
  VektExternalInfo::Function externalCallGetCondition;
  codec::Value externalCallID = -1;
  bool externalSend = false;
  VektExternalInfo::Function externalCallSend;
  bool useArgumentIsState = false;
  std::string useArgument;
  std::vector<std::string> cuid;
  std::vector<std::shared_ptr<VektPartBody>> BodyList;
  std::vector<std::shared_ptr<VektPartKey>> KeyList;
  std::vector<std::shared_ptr<VektPartConstraint>> ConstraintList;
  std::vector<std::shared_ptr<VektPartCondition>> ConditionList;
  std::vector<bool> ConstraintAlive;
  std::vector<Test> stateUpdate;
};
