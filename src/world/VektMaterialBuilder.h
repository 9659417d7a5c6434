// Makes engine materials from the store's material records. Stateless.
#pragma once

#include <memory>

class MaterialItem;
namespace phys {
class Material;
}

class VektMaterialBuilder {
 public:
  // A new engine material with the record's five values.
  std::shared_ptr<phys::Material> buildMaterial(const MaterialItem& item) const;
  // Writes density, dynamicFriction, elasticity, rollingFriction and
  // staticFriction, in that order.
  void updateMaterial(phys::Material& material, const MaterialItem& item) const;
};
