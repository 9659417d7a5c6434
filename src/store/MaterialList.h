// The physical material table: seven fixed built-in materials and a custom
// list filled from the material file at the end of loading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One material. The field names are those of the physics engine's materials,
// so values are copied between the two by name.
class MaterialItem {
 public:
  // Note the argument order: it is not the field order.
  explicit MaterialItem(double elasticity = 0, double dynamicFriction = 1, double staticFriction = 2,
                        double density = 1, double rollingFriction = 0.001);

  double density;
  double dynamicFriction;
  double elasticity;
  double rollingFriction;
  double staticFriction;

  // The field of that property name, or null for a name that is none of the five.
  double* property(const std::string& name);
  const double* property(const std::string& name) const;
};

class MaterialList {
 public:
  using Item = std::shared_ptr<MaterialItem>;

  MaterialList();

  const std::vector<std::string>& getPropertyList() const { return PropertyList; }
  std::vector<std::string> getAllMaterialNameList() const;

  // Built-ins first, so a custom entry that reuses a built-in name is hidden here.
  Item getMaterialItemByName(const std::string& name) const;
  Item getDefaultMaterialItem() const { return DMI; }
  const std::string& getDefaultMaterialItemName() const { return DMIN; }

  int32_t getDefaultMaterialCount() const { return static_cast<int32_t>(DL.size()); }
  Item getDefaultMaterialByIndex(int32_t i) const;
  const std::string& getDefaultMaterialNameByIndex(int32_t i) const;

  int32_t getMaterialCount() const { return static_cast<int32_t>(L.size()); }
  Item getMaterialByIndex(int32_t i) const;
  const std::string& getMaterialNameByIndex(int32_t i) const;
  int32_t getMaterialIndexByName(const std::string& name) const;

  void createNewMaterial(const std::string& name);
  void removeMaterial(int32_t index);
  int32_t removeMaterialDuplicates();
  void switchMaterialsByIndex(int32_t index1, int32_t index2);
  void destroyMaterials();

  void setSaved() { ++saveID; }
  int32_t getSaveID() const { return saveID; }

 private:
  void addDefault(const std::string& name, Item item);

  std::string DMIN = "default";
  std::vector<std::string> PropertyList;
  int32_t saveID = -1;
  std::vector<std::string> DLN;
  std::vector<Item> DL;
  std::vector<std::string> LN;
  std::vector<Item> L;
  Item DMI;
};
