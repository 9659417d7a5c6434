/*
 * Holds what parts have in common: their saved data, their place in a chain of owners, and a table
 * that routes saved properties to named target objects. The ids must be set before loadSaveData,
 * which the later lookups read from. After destroy the saved data is gone, and the subtype and
 * group name come from kept copies.
 */
#include "world/VektPart.h"

#include <algorithm>

#include "runtime/error.h"
#include "world/VektPartGroupLink.h"

VektPart::VektPart(int32_t x, int32_t y) : initX(x), initY(y) {}

void VektPart::loadSaveData(const codec::Value& saveData_) {
  saveData = saveData_;
  if (uniqueID.empty() || modifyID.empty()) throw rt::Error("must set uniqueID and modifyID, before loading saveData");
  codec::Value n = saveData.get("name");
  name = n.isAbsent() ? "" : n.toText();
}

void VektPart::destroy() {
  layerList.clear();
  depthList.clear();
  worldObjectOwner.reset();
  ModifyParams.reset();
  // Parts that still hold a destroyed part may name it in messages.
  keptSubtype = getSubtype();
  // Both copies must be taken before the data is cleared and alive turns false, because the
  // getters switch to the kept values from then on.
  keptGroupName = getGroupName();
  saveData = codec::Value();
  alive = false;
}

codec::Value VektPart::getSubtype() const { return alive ? saveData.get("subtype") : keptSubtype; }

std::string VektPart::getSubtypeText() const {
  codec::Value s = getSubtype();
  return s.isAbsent() ? "" : s.toText();
}

std::string VektPart::getGroupName() const {
  if (!alive) return keptGroupName;
  codec::Value g = saveData.get("groupName");
  return g.isAbsent() ? "" : g.toText();
}

// Owners are inserted at the front, so the lists run from the outermost owner to the part itself.
// A part on layer 2, in an owner on layer 3, in an owner on layer 1, gets 1, 3, 2. The lists are a
// snapshot and need another call after a change.
void VektPart::calculateAndSetLayerAndDepthList() {
  std::vector<int32_t> layers{layerNum};
  std::vector<int32_t> depths{depth};
  for (auto owner = getWorldObjectOwner(); owner; owner = owner->getWorldObjectOwner()) {
    layers.insert(layers.begin(), owner->getLayer());
    depths.insert(depths.begin(), owner->getDepth());
  }
  layerList = std::move(layers);
  depthList = std::move(depths);
}

// Gives null for a part without an owner, not the part itself.
std::shared_ptr<VektPartGroupLink> VektPart::getTopWoldObjectOwner() const {
  auto top = getWorldObjectOwner();
  if (!top) return nullptr;
  while (auto next = top->getWorldObjectOwner()) top = next;
  return top;
}

namespace {
std::string subtypeForText(const codec::Value& subtype) { return subtype.isAbsent() ? "null" : subtype.toText(); }
}  // namespace

std::string VektPart::toString() const {
  std::string text = std::string(getClassName()) + " (subtype = " + subtypeForText(getSubtype());
  if (auto owner = getWorldObjectOwner()) text += ", owner subtype = " + subtypeForText(owner->getSubtype());
  return text + ", UID = " + uniqueID + ")";
}

// The two lists stay in step: the same index holds a property and the object it belongs to.
void VektPart::registerProperty(const std::string& property, const std::string& objName) {
  physicalPropertiesSave.push_back(property);
  physicalPropertiesObj.push_back(objName);
}

void VektPart::assignProperty(const std::string& property, const PropertyWriter& target) const {
  auto it = std::find(physicalPropertiesSave.begin(), physicalPropertiesSave.end(), property);
  if (it == physicalPropertiesSave.end() || !target) return;
  codec::Value value = saveData.get(property);
  // A property missing from the saved data is not written, so the target keeps its own value.
  if (value.isAbsent()) return;
  target(physicalPropertiesObj[static_cast<size_t>(it - physicalPropertiesSave.begin())], property, value);
}

// Writes in the order of registration, which matters if one property affects another.
void VektPart::assignAllProperties(const PropertyWriter& target) const {
  for (const std::string& property : physicalPropertiesSave) assignProperty(property, target);
}
