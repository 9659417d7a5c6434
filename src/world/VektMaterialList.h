// The engine materials of the store's material table, by name: the built-in
// materials first, then the custom ones, in the table's order. Rebuilt at
// every level load; refreshed in place in the frame after the table is saved.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "world/VektMaterialBuilder.h"

class MaterialList;
namespace phys {
class Material;
}

class VektMaterialList {
 public:
  VektMaterialList();
  ~VektMaterialList();

  void loadMaterials(const std::shared_ptr<MaterialList>& table);
  // The first material of that exact name, or null.
  std::shared_ptr<phys::Material> getVektMaterialByName(const std::string& name) const;
  // The live name list, in mirror order.
  const std::vector<std::string>& getNameList() const { return MName; }
  // None while the table's save id is the one last seen; else the names
  // whose values changed (every name after a rebuild), possibly none of them.
  std::optional<std::vector<std::string>> update();

 private:
  void clearMaterials();
  void appendMaterials();
  bool isDifferentMaterial(const phys::Material& material, const MaterialItem& item) const;

  std::vector<std::shared_ptr<phys::Material>> VektM;
  std::vector<std::string> MName;
  std::shared_ptr<MaterialList> ML;
  VektMaterialBuilder Builder;
  int32_t saveID = -1;
};
