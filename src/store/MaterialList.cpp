/*
 * Keeps named materials in two pairs of parallel vectors: DLN and DL for the built-ins, filled by
 * the constructor, and LN and L for the custom ones. A name and its item share one position, so
 * the methods that add, remove, swap or clear entries change both vectors of a pair together. Name
 * searches walk from the front and take the first match.
 */
#include "store/MaterialList.h"

#include <utility>

#include "store/StoreErrors.h"

MaterialItem::MaterialItem(double elasticity_, double dynamicFriction_, double staticFriction_,
                           double density_, double rollingFriction_)
    : density(density_),
      dynamicFriction(dynamicFriction_),
      elasticity(elasticity_),
      rollingFriction(rollingFriction_),
      staticFriction(staticFriction_) {}

double* MaterialItem::property(const std::string& name) {
  // The object is non-const in this overload, so dropping const from the result is allowed, and
  // the name matching stays in one place.
  return const_cast<double*>(std::as_const(*this).property(name));
}

const double* MaterialItem::property(const std::string& name) const {
  if (name == "density") return &density;
  if (name == "dynamicFriction") return &dynamicFriction;
  if (name == "elasticity") return &elasticity;
  if (name == "rollingFriction") return &rollingFriction;
  if (name == "staticFriction") return &staticFriction;
  return nullptr;
}

MaterialList::MaterialList() {
  DMI = std::make_shared<MaterialItem>();
  // DMI and DL[0] are the same object, so a change made through one shows through the other.
  addDefault(DMIN, DMI);
  // Arguments run elasticity, dynamic, static, density, rolling: glass gets density 2.6 and
  // rolling friction 0.002.
  addDefault("glass", std::make_shared<MaterialItem>(0.4, 0.4, 0.94, 2.6, 0.002));
  addDefault("ice", std::make_shared<MaterialItem>(0.3, 0.03, 0.1, 0.9, 0.0001));
  addDefault("rubber", std::make_shared<MaterialItem>(0.8, 1, 1.4, 1.5, 0.01));
  addDefault("sand", std::make_shared<MaterialItem>(-1, 0.45, 0.6, 1.6, 16));
  addDefault("steel", std::make_shared<MaterialItem>(0.2, 0.57, 0.74, 7.8, 0.001));
  addDefault("wood", std::make_shared<MaterialItem>(0.4, 0.2, 0.38, 0.7, 0.005));
  // Names listed here must also be matched in MaterialItem::property, which returns null for
  // others.
  PropertyList = {"density", "dynamicFriction", "elasticity", "rollingFriction", "staticFriction"};
}

void MaterialList::addDefault(const std::string& name, Item item) {
  DLN.push_back(name);
  DL.push_back(std::move(item));
}

std::vector<std::string> MaterialList::getAllMaterialNameList() const {
  std::vector<std::string> names = DLN;
  names.insert(names.end(), LN.begin(), LN.end());
  return names;
}

MaterialList::Item MaterialList::getMaterialItemByName(const std::string& name) const {
  for (std::size_t i = 0; i < DLN.size(); ++i)
    if (DLN[i] == name) return DL[i];
  for (std::size_t i = 0; i < LN.size(); ++i)
    if (LN[i] == name) return L[i];
  return nullptr;
}

MaterialList::Item MaterialList::getDefaultMaterialByIndex(int32_t i) const {
  return DL[checkedIndex(i, DL.size())];
}

const std::string& MaterialList::getDefaultMaterialNameByIndex(int32_t i) const {
  return DLN[checkedIndex(i, DLN.size())];
}

MaterialList::Item MaterialList::getMaterialByIndex(int32_t i) const {
  return L[checkedIndex(i, L.size())];
}

const std::string& MaterialList::getMaterialNameByIndex(int32_t i) const {
  return LN[checkedIndex(i, LN.size())];
}

// Built-in names are not searched: "glass" gives -1 unless a custom entry uses that name.
int32_t MaterialList::getMaterialIndexByName(const std::string& name) const {
  for (std::size_t i = 0; i < LN.size(); ++i)
    if (LN[i] == name) return static_cast<int32_t>(i);
  return -1;
}

void MaterialList::createNewMaterial(const std::string& name) {
  LN.push_back(name);
  // Starts from the constructor defaults, such as density 1 and static friction 2.
  L.push_back(std::make_shared<MaterialItem>());
}

void MaterialList::removeMaterial(int32_t index) {
  std::size_t i = checkedIndex(index, L.size());
  L.erase(L.begin() + static_cast<std::ptrdiff_t>(i));
  LN.erase(LN.begin() + static_cast<std::ptrdiff_t>(i));
}

// Keeps the first entry of each custom name and returns how many later ones were removed. For a,
// b, a, a the pass at i = 1 removes position 2 twice, and the result is 2.
int32_t MaterialList::removeMaterialDuplicates() {
  int32_t count = 0;
  std::size_t i = 1;
  while (i < LN.size()) {
    const std::string& name = LN[i - 1];
    bool found = false;
    for (std::size_t j = i; j < LN.size(); ++j) {
      if (LN[j] == name) {
        removeMaterial(static_cast<int32_t>(j));
        ++count;
        found = true;
        break;
      }
    }
    // Advances only after a pass without a match, since another copy may follow the one just
    // removed.
    if (!found) ++i;
  }
  return count;
}

void MaterialList::switchMaterialsByIndex(int32_t index1, int32_t index2) {
  std::size_t a = checkedIndex(index1, L.size());
  std::size_t b = checkedIndex(index2, L.size());
  std::swap(L[a], L[b]);
  std::swap(LN[a], LN[b]);
}

void MaterialList::destroyMaterials() {
  L.clear();
  LN.clear();
}
