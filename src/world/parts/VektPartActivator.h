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
class Space;
}

class VektPartActivator : public VektPart {
 public:
  VektPartActivator(int32_t x, int32_t y);
  ~VektPartActivator() override;
  const char* getClassName() const override { return "VektPartActivator"; }

  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  void loadSaveData(const codec::Value& saveData) override;
  int32_t getConnectedIDCount() const;
  std::string getConnectedID(int32_t index) const;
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
};
