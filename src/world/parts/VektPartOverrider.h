// The overrider part: applies its overrides to the parts it names once, at
// the end of its linking, and ends itself there.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "world/VektPart.h"

namespace phys {
class Space;
}
class VektMaterialList;
class VektPartGraphic;

class VektPartOverrider : public VektPart {
 public:
  VektPartOverrider(int32_t x, int32_t y);
  ~VektPartOverrider() override;
  const char* getClassName() const override { return "VektPartOverrider"; }

  void createNew(const codec::Value& saveData, const VektPointList& points = nullptr);
  void loadSaveData(const codec::Value& saveData) override;
  int32_t getConnectedIDCount() const;
  std::string getConnectedID(int32_t index) const;
  void assignPart(int32_t index, const VektPartPtr& part, VektMaterialList& materials,
                  const VektExternalInfo* externalInfo);
  // Completes the override and destroys the part.
  void finishAssign();
  // Never used for sorting.
  double getPriority() const;
  void setSpace(phys::Space* space, bool force = false);
  void destroy() override;

 private:
  void apply(int32_t index, const VektPartPtr& part, VektMaterialList& materials,
             const VektExternalInfo* externalInfo);
  // The settings entry that the host's version value picks, or none.
  std::optional<codec::Value> getVersionEntry(const VektExternalInfo* externalInfo) const;
  void combineGraphics();

  double priority = 1;
  std::shared_ptr<VektPartGraphic> mainGraphic;
  std::vector<std::shared_ptr<VektPartGraphic>> graphicList;
  std::vector<std::string> cuid;
};
