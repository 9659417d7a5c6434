/*
 * Keeps material records in one array under the root key "materialList". The constructor leaves
 * the cursor inside that array, and adding, counting and reading act on whatever array the cursor
 * is in, so gotoMaterialList must come first once the cursor has moved.
 */
#include "store/NestedMaterialList.h"

#include "runtime/error.h"

NestedMaterialList::NestedMaterialList() { createArray("materialList", true); }

void NestedMaterialList::gotoMaterialList() {
  returnToTop();
  goInto("materialList");
}

void NestedMaterialList::clear() {
  gotoMaterialList();
  destroyFromCurrent();
}

void NestedMaterialList::addMaterial(const std::vector<std::string>& properties, const std::vector<Value>& values) {
  if (properties.size() != values.size()) throw rt::Error("properties and values array lengths do not match");
  createObject("", true);
  for (size_t i = 0; i < properties.size(); ++i) createValue(values[i], properties[i]);
  returnFrom();
}

std::vector<NestedDataPool::Value> NestedMaterialList::getMaterialValues(const std::vector<std::string>& properties,
                                                                         int32_t index) {
  // Checked before goInto, so a bad index throws with the cursor still in the list.
  if (!checkIfPropertyExists(index)) throw rt::Error("value or property does not exist");
  goInto(index);
  std::vector<Value> values;
  values.reserve(properties.size());
  for (const auto& key : properties) values.push_back(getValue(key));
  returnFrom();
  return values;
}
