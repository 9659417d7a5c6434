// The emitter part: spawns copies of a world object while its condition
// holds and recycles them when they finish.
#pragma once

#include <memory>
#include <string>

#include "world/VektPart.h"

namespace phys {
class Space;
}
class VektPartList;

class VektPartEmitter : public VektPart {
 public:
  VektPartEmitter(int32_t x, int32_t y);
  ~VektPartEmitter() override;
  const char* getClassName() const override { return "VektPartEmitter"; }

  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  void loadSaveData(const codec::Value& saveData) override;
  // Index 0: the condition's id; index 1: the body's id.
  std::string getConnectedID(int32_t index) const;
  void assignPart(int32_t index, const VektPartPtr& part);
  // Does nothing.
  void finishAssign();
  void setSpace(phys::Space* space, bool force = false);
  // Spawns and retires world objects through the list; false once no
  // longer alive.
  bool update(VektPartList& list);
  // Destroys the parts of every world object it spawned, then itself.
  void destroy() override;
};
