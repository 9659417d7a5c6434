/*
 * Stores parts as records in a "partList" array and reads them back by index or by a value in
 * their save data. A group is a record with a further "partList" inside, so lists nest, and the
 * calls work on the list the cursor is in. Adding a group leaves the cursor in its new inner list,
 * where the next parts go until returnFromCurrentGroup. Reads of a single part step into its
 * record and come back out, also when they throw.
 */
#include "store/NestedPartList.h"

#include "app/AF.h"
#include "runtime/error.h"
#include "runtime/trace.h"

NestedPartList::NestedPartList() { createArray("partList", true); }

void NestedPartList::gotoPartList() {
  returnToTop();
  goInto("partList");
}

// Goes down two levels, into the record and then its inner list; if the second step throws, the
// guard puts the cursor back in the outer list.
void NestedPartList::gotoGroup(int32_t index) {
  CursorRestore restore(*this);
  goInto(index);
  goInto("partList");
}

void NestedPartList::returnFromCurrentGroup() {
  returnFrom();
  returnFrom();
}

void NestedPartList::gotoLastCreatedPart() { goInto(); }

void NestedPartList::clear() {
  gotoPartList();
  destroyFromCurrent();
}

std::string NestedPartList::getPartType(int32_t index) {
  CursorRestore restore(*this);
  goInto(index);
  std::string type = getValue("type").toText();
  returnFrom();
  return type;
}

std::vector<NestedDataPool::Value> NestedPartList::getPartValues(const std::vector<std::string>& properties,
                                                                 int32_t index) {
  CursorRestore restore(*this);
  getValue(index);
  goInto(index);
  std::vector<Value> values;
  values.reserve(properties.size());
  for (const auto& key : properties) {
    if (checkIfPropertyExists(key)) {
      values.push_back(getValue(key));
    } else {
      rt::trace("Warning: property - " + key + " does not exist. Using - undefined instead.");
      // Keeps the results lined up with the keys: for "a", "b", "c" with "b" missing, three values
      // come back and the middle one is undefined.
      values.emplace_back();
    }
  }
  returnFrom();
  return values;
}

NestedDataPool::Value NestedPartList::getPartSaveDataReference(int32_t index) {
  CursorRestore restore(*this);
  goInto(index);
  Value saveData = cobj.get("saveData");
  returnFrom();
  return saveData;
}

NestedDataPool::Value NestedPartList::getPartSaveDataCopy(int32_t index) {
  Value saveData = getPartSaveDataReference(index);
  return saveData.isAbsent() ? Value::object() : AF::getObjectCopy(saveData);
}

NestedPartList::Points NestedPartList::getPartPoints(int32_t index, bool transformed) {
  CursorRestore restore(*this);
  goInto(index);
  const std::string prefix = transformed ? "T" : "";
  Value X = getValue(prefix + "PX");
  Value Y = getValue(prefix + "PY");
  Points points;
  points.reserve(X.size());
  // Pairs the two arrays by position, with X setting the count: PX 1, 4 and PY 2, 6 give (1, 2)
  // and (4, 6).
  for (size_t k = 0; k < X.size(); ++k) points.emplace_back(X.get(k).toNumber(), Y.get(k).toNumber());
  returnFrom();
  return points;
}

bool NestedPartList::enterAndMatch(int32_t i, const std::string& property, const Value& value) {
  goInto(i);
  // A record without a "saveData" record matches nothing.
  Value saveData = cobj.get("saveData");
  return saveData.isObject() && codec::looseEquals(saveData.get(property), value);
}

int32_t NestedPartList::getGroupIndexBySaveDataProperty(const std::string& property, const Value& value) {
  CursorRestore restore(*this);
  const int32_t count = getCurrentArrayLength();
  for (int32_t i = 0; i < count; ++i) {
    bool hit = enterAndMatch(i, property, value);
    // Steps out before the hit is tested, so the cursor is back in the list on either outcome.
    returnFrom();
    if (hit) return i;
  }
  return -1;
}

bool NestedPartList::gotoGroupBySaveDataProperty(const std::string& property, const Value& value) {
  CursorRestore restore(*this);
  const int32_t count = getCurrentArrayLength();
  for (int32_t i = 0; i < count; ++i) {
    if (enterAndMatch(i, property, value)) {
      // On a hit the cursor stays two levels down, so the caller leaves with
      // returnFromCurrentGroup.
      goInto("partList");
      return true;
    }
    returnFrom();
  }
  return false;
}

void NestedPartList::addPartRegular(const std::vector<std::string>& properties, const std::vector<Value>& values,
                                    const Value& saveData, const std::optional<Points>& P,
                                    const std::optional<Points>& TP) {
  // Both length checks come before createObject, so a mismatch adds no half-filled record.
  if (properties.size() != values.size()) throw rt::Error("properties and values array lengths do not match");
  if (P && (!TP || TP->size() != P->size()))
    throw rt::Error("untransformed point and transformed point array lengths do not match");
  createObject("", true);
  // Copied so that the caller's later edits to its own save data do not reach the stored record.
  createValue(AF::getObjectCopy(saveData), "saveData");
  for (size_t i = 0; i < properties.size(); ++i) createValue(values[i], properties[i]);
  if (P) {
    for (const char* key : {"PX", "PY", "TPX", "TPY"}) createArray(key);
    for (size_t k = 0; k < P->size(); ++k) {
      createValueForArray("PX", (*P)[k].x);
      createValueForArray("PY", (*P)[k].y);
      createValueForArray("TPX", (*TP)[k].x);
      createValueForArray("TPY", (*TP)[k].y);
    }
  }
  returnFrom();
}

void NestedPartList::addPartGroup(const std::vector<std::string>& properties, const std::vector<Value>& values,
                                  const Value& saveData) {
  addPartRegular(properties, values, saveData);
  // addPartRegular has returned to the list, so the new record is its last element.
  gotoLastCreatedPart();
  createArray("partList", true);
}
