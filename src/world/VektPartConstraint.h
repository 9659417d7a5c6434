// The level part that holds one joint between two body parts: a pivot (with
// a spare, inactive weld it can switch to), weld, distance, angle, line or
// motor joint. The joint is made at load without bodies; linking anchors it
// in each body's own frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "physics/joint.h"
#include "runtime/geometry.h"
#include "world/VektPart.h"

class VektPartBody;
namespace phys {
class Space;
}

class VektPartConstraint : public VektPart {
 public:
  VektPartConstraint(int32_t x, int32_t y);
  ~VektPartConstraint() override;
  const char* getClassName() const override { return "VektPartConstraint"; }

  void loadSaveData(const codec::Value& saveData) override;
  // Builds the engine joint from "subtype", the save data and the points
  // (relative to the part's position). A kind the part does not know, a
  // "ddp" index outside the points or a missing limit leaves it without a
  // joint, with a warning.
  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  std::string getConnectedID1() const { return connectedID1; }
  std::string getConnectedID2() const { return connectedID2; }
  void assignBody1(const std::shared_ptr<VektPartBody>& bodyPart);
  void assignBody2(const std::shared_ptr<VektPartBody>& bodyPart);
  // A joint that lacks a body never enters a space.
  void setSpace(phys::Space* space, bool force = false);

  // The current joint (the pivot, or the weld after a switch); null after
  // destroy or when none could be made.
  const std::shared_ptr<phys::Joint>& getConstraint() const { return constraint; }
  void switchFromPivotToWeldJoint();
  void switchFromWeldToPivotJoint();
  // Sets one named setting of the current joint; a name it lacks is traced.
  void overrideConstraintPropertyValue(const std::string& property, const codec::Value& value);
  void breakConstraint();
  void destroy() override;

  std::shared_ptr<phys::Joint> pivotJoint;
  std::shared_ptr<phys::Joint> weldJoint;
  std::shared_ptr<VektPartBody> vektBody1;
  std::shared_ptr<VektPartBody> vektBody2;

 private:
  bool makeJoint(const std::string& subtype);
  bool readAnchors();
  void assignBody(int which, const std::shared_ptr<VektPartBody>& bodyPart);

  std::shared_ptr<phys::Joint> constraint;
  std::string connectedID1;
  std::string connectedID2;
  bool anchorON = false;
  rt::Point anchorWorld1, anchorWorld2;
  rt::Point anchor1, anchor2;
  double phase = 0;
  double jointMin = 0;
  double jointMax = 0;
  double rate = 0;
  double ratio = 1;
  rt::Point direction;
  VektPointList pointList;
};
