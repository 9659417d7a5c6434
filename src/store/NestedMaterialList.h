// The data pool seen as a material list: records under the root key
// "materialList". The material file uses it.
#pragma once

#include <string>
#include <vector>

#include "store/NestedDataPool.h"

class NestedMaterialList : public NestedDataPool {
 public:
  NestedMaterialList();

  void gotoMaterialList();
  void clear();
  void addMaterial(const std::vector<std::string>& properties, const std::vector<Value>& values);
  int32_t getMaterialCount() const { return getCurrentArrayLength(); }
  // Every key is required: the first one missing is an error.
  std::vector<Value> getMaterialValues(const std::vector<std::string>& properties, int32_t index);
};
