// One world-object instance: the child parts that the loader made for it, of
// any kind and including nested instances, found by unique id or by a path
// of ids through nested instances. It owns no part's life: every child is
// destroyed from its own typed list.
#pragma once

#include <string>
#include <vector>

#include "world/VektPart.h"

namespace phys {
class Space;
}

class VektPartGroupLink : public VektPart {
 public:
  using VektPart::VektPart;
  const char* getClassName() const override { return "VektPartGroupLink"; }

  // Only loadSaveData; the points are ignored.
  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  // Accepted and ignored: an instance has nothing in the space itself.
  void setSpace(phys::Space* /*space*/, bool /*force*/ = false) {}
  void addPart(const VektPartPtr& part) { PL.push_back(part); }
  // The first child with that unique id, or null.
  VektPartPtr findPart(const std::string& id) const;
  // Each id but the last names a child instance; the last names a child of
  // any kind. Only the first match is tried at each level.
  VektPartPtr findPartByPath(const std::vector<std::string>& idList, size_t depth = 0) const;
  // The live child list.
  const std::vector<VektPartPtr>& getPartList() const { return PL; }
  // Empties the child list (the children stay alive), then the base.
  void destroy() override;

 private:
  std::vector<VektPartPtr> PL;
};
