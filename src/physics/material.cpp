/*
 * Builds materials and gives access to their five values by name. Density is the one value whose
 * change is pushed to the shapes in users_; the others are just stored. A density written by name
 * takes the same path as setDensity.
 */
#include "physics/material.h"

#include "physics/internal.h"

namespace phys {

const std::array<std::string_view, 5>& Material::propertyNames() {
  static const std::array<std::string_view, 5> names = {"density", "dynamicFriction", "elasticity",
                                                        "rollingFriction", "staticFriction"};
  return names;
}

// The constructor is private, so std::make_shared could not call it.
std::shared_ptr<Material> Material::create() { return std::shared_ptr<Material>(new Material()); }

std::shared_ptr<Material> Material::create(double density, double dynamicFriction, double elasticity,
                                           double rollingFriction, double staticFriction) {
  auto m = create();
  // Written directly, as a new material has no users to notify.
  m->density_ = density;
  m->dynamicFriction_ = dynamicFriction;
  m->elasticity_ = elasticity;
  m->rollingFriction_ = rollingFriction;
  m->staticFriction_ = staticFriction;
  return m;
}

Material::~Material() {
  // Shapes hold their material, so none can still be listed here.
}

std::shared_ptr<Material> Material::copy() const {
  return create(density_, dynamicFriction_, elasticity_, rollingFriction_, staticFriction_);
}

void Material::setDensity(double v) {
  // An equal value skips the loop; NaN never equals itself, so setting it again still runs it.
  if (v == density_) return;
  // Stored first, so a shape reading the density during the loop gets the new one.
  density_ = v;
  for (detail::ShapeImpl* shape : users_) shape->applyDensity();
}

std::optional<double> Material::property(std::string_view name) const {
  if (name == "density") return density_;
  if (name == "dynamicFriction") return dynamicFriction_;
  if (name == "elasticity") return elasticity_;
  if (name == "rollingFriction") return rollingFriction_;
  if (name == "staticFriction") return staticFriction_;
  return std::nullopt;
}

// True means the name is known, even if the value stayed the same.
bool Material::setProperty(std::string_view name, double value) {
  if (name == "density") setDensity(value);
  else if (name == "dynamicFriction") dynamicFriction_ = value;
  else if (name == "elasticity") elasticity_ = value;
  else if (name == "rollingFriction") rollingFriction_ = value;
  else if (name == "staticFriction") staticFriction_ = value;
  else return false;
  return true;
}

}  // namespace phys
