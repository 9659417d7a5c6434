// A physical material, shared by reference: every shape that uses one
// Material object sees a change to it at once (a new density re-weighs the
// shapes' bodies before the next step or mass reading).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "physics/defaults.h"

namespace phys {

namespace detail { struct ShapeImpl; }

class Material {
 public:
  // The five properties by name, in the order the game's material table uses.
  static const std::array<std::string_view, 5>& propertyNames();

  static std::shared_ptr<Material> create();
  static std::shared_ptr<Material> create(double density, double dynamicFriction, double elasticity,
                                          double rollingFriction, double staticFriction);
  ~Material();
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  // A new material with the same values, used by no shape yet.
  std::shared_ptr<Material> copy() const;

  // Mass per square unit. A negative or non-numeric density weighs nothing.
  double density() const { return density_; }
  double dynamicFriction() const { return dynamicFriction_; }
  double elasticity() const { return elasticity_; }
  double rollingFriction() const { return rollingFriction_; }
  double staticFriction() const { return staticFriction_; }
  void setDensity(double v);
  void setDynamicFriction(double v) { dynamicFriction_ = v; }
  void setElasticity(double v) { elasticity_ = v; }
  void setRollingFriction(double v) { rollingFriction_ = v; }
  void setStaticFriction(double v) { staticFriction_ = v; }

  // Read or write a property by its name; nothing for another name.
  std::optional<double> property(std::string_view name) const;
  bool setProperty(std::string_view name, double value);

 private:
  Material() = default;
  friend struct detail::ShapeImpl;

  double density_ = defaults::kDensity;
  double dynamicFriction_ = defaults::kDynamicFriction;
  double elasticity_ = defaults::kElasticity;
  double rollingFriction_ = defaults::kRollingFriction;
  double staticFriction_ = defaults::kStaticFriction;
  std::vector<detail::ShapeImpl*> users_;
};

}  // namespace phys
