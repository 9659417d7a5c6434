/*
 * Mirrors the store's material table as engine materials, kept in two parallel lists of materials
 * and names where one index means the same entry. loadMaterials rebuilds both, while update
 * compares save ids, then either rebuilds or writes changed values into the existing objects.
 */
#include "world/VektMaterialList.h"

#include "physics/material.h"
#include "store/MaterialList.h"

VektMaterialList::VektMaterialList() = default;
VektMaterialList::~VektMaterialList() = default;

void VektMaterialList::clearMaterials() {
  // Bodies that still hold a material keep a valid one: only the mirror lets go.
  for (auto& material : VektM) material.reset();
  VektM.clear();
  MName.clear();
}

void VektMaterialList::appendMaterials() {
  for (int32_t i = 0; i < ML->getDefaultMaterialCount(); ++i) {
    VektM.push_back(Builder.buildMaterial(*ML->getDefaultMaterialByIndex(i)));
    MName.push_back(ML->getDefaultMaterialNameByIndex(i));
  }
  for (int32_t i = 0; i < ML->getMaterialCount(); ++i) {
    VektM.push_back(Builder.buildMaterial(*ML->getMaterialByIndex(i)));
    MName.push_back(ML->getMaterialNameByIndex(i));
  }
}

void VektMaterialList::loadMaterials(const std::shared_ptr<MaterialList>& table) {
  clearMaterials();
  ML = table;
  if (ML) appendMaterials();
}

// The built-in materials come first in the lists, so one of them wins over a custom material of
// the same name.
std::shared_ptr<phys::Material> VektMaterialList::getVektMaterialByName(const std::string& name) const {
  for (size_t k = 0; k < MName.size(); ++k)
    if (MName[k] == name) return VektM[k];
  return nullptr;
}

// A property missing on either side is skipped and does not count as a difference.
bool VektMaterialList::isDifferentMaterial(const phys::Material& material, const MaterialItem& item) const {
  for (const std::string& property : ML->getPropertyList()) {
    const double* value = item.property(property);
    std::optional<double> current = material.property(property);
    if (value && current && *current != *value) return true;
  }
  return false;
}

std::optional<std::vector<std::string>> VektMaterialList::update() {
  if (!ML || ML->getSaveID() == saveID) return std::nullopt;
  saveID = ML->getSaveID();
  const int32_t defaults = ML->getDefaultMaterialCount();
  // A changed count means the indexes no longer match, so everything is rebuilt as new objects and
  // every name is reported.
  if (static_cast<size_t>(defaults + ML->getMaterialCount()) != VektM.size()) {
    clearMaterials();
    appendMaterials();
    return MName;
  }
  std::vector<std::string> changed;
  for (size_t k = 0; k < VektM.size(); ++k) {
    const int32_t i = static_cast<int32_t>(k);
    // With 2 built-in materials, mirror index 4 is custom material 2.
    const MaterialItem& item = i < defaults ? *ML->getDefaultMaterialByIndex(i) : *ML->getMaterialByIndex(i - defaults);
    if (!isDifferentMaterial(*VektM[k], item)) continue;
    changed.push_back(MName[k]);
    // Written into the same object, so whoever shares this material sees the new values.
    for (const std::string& property : ML->getPropertyList())
      if (const double* value = item.property(property)) VektM[k]->setProperty(property, *value);
  }
  return changed;
}
