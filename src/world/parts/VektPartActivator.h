// The activator part: when its conditions hold, it acts on the parts it
// names (bodies, joints, graphics, instances).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/geometry.h"
#include "world/VektPart.h"

namespace phys {
class Body;
class Space;
}  // namespace phys
class VektPartBody;
class VektPartCondition;
class VektPartConstraint;
class VektPartGraphic;

class VektPartActivator : public VektPart {
 public:
  VektPartActivator(int32_t x, int32_t y);
  ~VektPartActivator() override;
  const char* getClassName() const override { return "VektPartActivator"; }

  // The creation point is point "cdp"[2] plus the position; an index the
  // points lack skips the part with a warning.
  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  void loadSaveData(const codec::Value& saveData) override;
  int32_t getConnectedIDCount() const;
  std::string getConnectedID(int32_t index) const;
  // Link 1 is the offset body: a part of another kind there is traced and
  // dropped. An instance gives its bodies, joints and conditions as targets.
  void assignPart(int32_t index, const VektPartPtr& part);
  // "pullToObject": the pull target's path of ids, or none.
  std::optional<std::vector<std::string>> getPullObjectIDPathList() const;
  void assignPullObject(const VektPartPtr& part, const VektExternalInfo* externalInfo);
  void setPlaySoundFunction(const PlaySoundFunction& playSound);
  void finishAssign();
  double getPriority() const;
  void setSpace(phys::Space* space, bool force = false);
  // The view's corners in world coordinates; false once no longer alive.
  bool update(const rt::Point& viewCorner1, const rt::Point& viewCorner2);
  void destroy() override;

  // Where a part with no target bodies centres its radial impulse.
  const rt::Point& getCreationPoint() const { return creationPoint; }

 private:
  void file(const VektPartPtr& part);
  void act();
  void actFalse();
  void toSpaceAddOrRemove();
  void overrideProperties();
  void impulseRadius();
  void applyRadiusImpulseToBodies(const rt::Point& centre);
  void setImpulseTowardBody();
  void increaseObjectProperty();
  void setGraphicFrame();
  void setGraphicDisplay();
  void fadeStep();
  void playSound();
  void addShapesToBody();
  // Starts the filter schedule and the time-out; false when neither runs.
  bool checkTimedActivations();
  void stepSchedule();
  void stepTimeOut(const rt::Point& viewCorner1, const rt::Point& viewCorner2);
  bool checkIfAllBodiesOutside(const rt::Point& viewCorner1, const rt::Point& viewCorner2) const;
  bool offsetBodyAlive() const;

  std::vector<std::string> cuid;
  double priority = 1;
  std::string subtype;
  std::string soundName;
  std::string playSoundOnCollision;
  bool addToSpace = false;
  std::vector<std::shared_ptr<VektPartBody>> bodyList;
  std::vector<std::shared_ptr<VektPartConstraint>> constraintList;
  std::vector<std::shared_ptr<VektPartCondition>> conditionList;
  std::vector<std::shared_ptr<VektPartGraphic>> graphicList;
  std::shared_ptr<VektPartBody> BodyOffset;
  double BodyOffsetRotation = 0;
  std::vector<rt::Point> BodyOffsetList;
  std::vector<double> BodyRotationList;
  std::optional<rt::Point> BodyOffsetVelocity;
  double BodyOffsetAngularVelocity = 0;
  rt::Point creationPoint;
  std::shared_ptr<VektPartBody> pullToBody;
  const VektExternalInfo* ExternalInfo = nullptr;
  PlaySoundFunction PlaySoundFunction_;
  phys::Space* currentSpace = nullptr;
  bool needUpdate = false;
  bool interactionFilterChange = false;
  int32_t interactionFilterCurrent = 0;
  int32_t interactionFilterTime = 0;
  bool timeOutEnabled = false;
  double timeOutCurrent = 0;
  double timeOutDistance = 0;
};
