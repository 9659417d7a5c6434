/*
 * Copies the five values of a store record into an engine material; buildMaterial creates a blank
 * one and hands it to updateMaterial, so the values are written in one place.
 */
#include "world/VektMaterialBuilder.h"

#include "physics/material.h"
#include "store/MaterialList.h"

std::shared_ptr<phys::Material> VektMaterialBuilder::buildMaterial(const MaterialItem& item) const {
  auto material = phys::Material::create();
  updateMaterial(*material, item);
  return material;
}

void VektMaterialBuilder::updateMaterial(phys::Material& material, const MaterialItem& item) const {
  material.setDensity(item.density);
  material.setDynamicFriction(item.dynamicFriction);
  material.setElasticity(item.elasticity);
  material.setRollingFriction(item.rollingFriction);
  material.setStaticFriction(item.staticFriction);
}
