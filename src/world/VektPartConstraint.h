// The joint part: one engine joint (or a pair) between two body parts,
// named by the save data's "cuid" entries.
#pragma once

#include <memory>
#include <string>

#include "world/VektPart.h"

namespace phys {
class Space;
}
class VektPartBody;

class VektPartConstraint : public VektPart {
 public:
  VektPartConstraint(int32_t x, int32_t y);
  ~VektPartConstraint() override;
  const char* getClassName() const override { return "VektPartConstraint"; }

  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  void loadSaveData(const codec::Value& saveData) override;
  // "cuid" entries 0 and 1; "" for no link.
  std::string getConnectedID1() const;
  std::string getConnectedID2() const;
  void assignBody1(const std::shared_ptr<VektPartBody>& body);
  void assignBody2(const std::shared_ptr<VektPartBody>& body);
  void setSpace(phys::Space* space, bool force = false);
  void destroy() override;
};
