/*
 * Holds a tree of values under obj and a cursor, cobj, that moves through it. goInto pushes the
 * current container on parents and steps down, returnFrom pops it, and reads and writes by key act
 * on cobj. Saving, encoding and stamping work from obj, wherever the cursor stands. Loading
 * decodes text or bytes into a new root, and returnToTop then puts the cursor on it. The
 * stored-record saves need a record opened beforehand, which the stored-record loads also do.
 */
#include "store/NestedDataPool.h"

#include <cmath>
#include <unordered_set>
#include <utility>

#include "codec/amf3.h"
#include "codec/json.h"
#include "codec/zlib.h"
#include "runtime/error.h"
#include "app/AF.h"

namespace {

using codec::Value;

// Emptying, with a guard: a decoded blob may hold cycles (AMF3 references),
// which would otherwise recurse for ever.
void emptyInPlace(const Value& v, std::unordered_set<const void*>& seen) {
  if (!v.isContainer()) return;
  // A container already visited is skipped. A list that holds itself is entered once; the inner
  // visit returns here and the slot is then set to null.
  if (!seen.insert(v.identity()).second) return;
  if (v.isRecord()) {
    for (auto& [key, field] : v.asRecord()) {
      // This handle keeps the child alive while it is emptied, before the parent's slot lets go of
      // it.
      Value inner = field;
      emptyInPlace(inner, seen);
      field = Value::null();
    }
  } else {
    for (auto& element : v.asList()) {
      Value inner = element;
      emptyInPlace(inner, seen);
      element = Value::null();
    }
    v.resize(0);
  }
}

// An array index: a whole number from 0; anything else finds nothing.
bool arrayIndex(const Value& key, size_t& index) {
  if (!key.isNumber()) return false;
  double d = key.asNumber();
  // Written as !(d >= 0) so that NaN is refused too. 2 passes, while -1 and 2.5 do not; the upper
  // limit keeps the cast below in range.
  if (!(d >= 0) || d != std::floor(d) || d > 4294967294.0) return false;
  index = static_cast<size_t>(d);
  return true;
}

}  // namespace

NestedDataPool::NestedDataPool() : obj(Value::object()), cobj(obj) {}

// A decoded tree may hold cycles (AMF3 references), which reference counting
// alone never releases.
NestedDataPool::~NestedDataPool() { codec::clearTree(obj); }

void NestedDataPool::emptyValue(const Value& v) {
  std::unordered_set<const void*> seen;
  emptyInPlace(v, seen);
}

Value NestedDataPool::lookup(const Value& key) const {
  if (cobj.isArray()) {
    size_t index = 0;
    return arrayIndex(key, index) ? cobj.get(index) : Value();
  }
  if (cobj.isObject()) return cobj.get(key.isString() ? key.asString() : key.toText());
  return Value();
}

// Refuses a string key on an array and a number on an object, so "0" does not read element 0 of an
// array. Keys of other kinds pass through to lookup.
void NestedDataPool::checkKeyKind(const Value& key) const {
  if ((key.isString() && cobj.isArray()) || (key.isNumber() && cobj.isObject()))
    throw rt::Error("name type and current object type do not match");
}

// The cursor moves only after the checks have passed, so a failed call leaves cobj and parents as
// they were.
void NestedDataPool::goInto(const Value& nameOrIndex) {
  checkKeyKind(nameOrIndex);
  Value child = lookup(nameOrIndex);
  if (child.isAbsent()) {
    if (!cobj.isArray()) throw rt::Error("property does not exist");
    // An index that holds nothing enters the last element.
    size_t length = cobj.size();
    // With 3 elements, index 7 enters element 2. An empty array leaves child absent, which the
    // container test below rejects.
    child = length > 0 ? cobj.get(length - 1) : Value();
  }
  if (!child.isContainer()) throw rt::Error("property is not array or object");
  parents.push_back(cobj);
  cobj = child;
}

void NestedDataPool::returnFrom() {
  if (parents.empty()) throw rt::Error("nothing to return to");
  cobj = parents.back();
  parents.pop_back();
}

void NestedDataPool::returnToTop() {
  cobj = obj;
  parents.clear();
}

bool NestedDataPool::checkIfPropertyExists(const Value& nameOrIndex) const {
  checkKeyKind(nameOrIndex);
  return !lookup(nameOrIndex).isAbsent();
}

Value NestedDataPool::getValue(const Value& nameOrIndex) const {
  checkKeyKind(nameOrIndex);
  Value v = lookup(nameOrIndex);
  if (v.isAbsent()) throw rt::Error("value or property does not exist");
  return v;
}

int32_t NestedDataPool::getCurrentArrayLength() const {
  if (!cobj.isArray()) throw rt::Error("current object is not array");
  return static_cast<int32_t>(cobj.size());
}

std::string NestedDataPool::getPropertyType(const Value&) const { return cobj.className(); }

// Objects need a name and arrays must not get one; the caller supplies the error text for each
// case. If the current value is neither, nothing is added.
void NestedDataPool::createContainer(const Value& container, const std::string& name, bool andGoto,
                                     const char* inObjectError, const char* inArrayError) {
  if (cobj.isObject()) {
    if (name.empty()) throw rt::Error(inObjectError);
    cobj.set(name, container);
    if (andGoto) goInto(Value(name));
  } else if (cobj.isArray()) {
    if (!name.empty()) throw rt::Error(inArrayError);
    cobj.push(container);
    // The pushed container is last, so its index is size - 1: the third element is entered as 2.
    if (andGoto) goInto(Value(cobj.size() - 1));
  }
}

void NestedDataPool::createObject(const std::string& name, bool andGoto) {
  createContainer(Value::object(), name, andGoto, "must provide name for creating object in current object",
                  "no name is needed to create object in current array");
}

void NestedDataPool::createArray(const std::string& name, bool andGoto) {
  createContainer(Value::array(), name, andGoto, "must provide name for creating array in current object",
                  "no name is needed to create array in current array");
}

void NestedDataPool::createValue(const Value& value, const std::string& name) {
  if (cobj.isObject()) {
    if (name.empty()) throw rt::Error("must provide name for creating property in current object");
    cobj.set(name, value);
  } else if (cobj.isArray()) {
    if (!name.empty()) throw rt::Error("no name is needed to create property in current array");
    cobj.push(value);
  }
}

// The container entered must be an array, because createValue gets no name here and an object
// would refuse that.
void NestedDataPool::createValueForArray(const Value& nameOrIndex, const Value& value) {
  goInto(nameOrIndex);
  createValue(value);
  returnFrom();
}

void NestedDataPool::destroy() {
  emptyValue(obj);
  // The tree is emptied from the root, so the cursor goes back there and the saved parents are
  // released.
  returnToTop();
}

// Empties only the part below the cursor; the cursor and its parents stay in place.
void NestedDataPool::destroyFromCurrent() { emptyValue(cobj); }

// Callers decode before calling this, so input that fails to parse throws while the old tree is
// still whole. The old tree is emptied explicitly because cycles in it would keep it alive.
void NestedDataPool::replaceRoot(Value root) {
  emptyValue(obj);
  obj = std::move(root);
}

void NestedDataPool::loadJSON(const std::string& jsonString) { replaceRoot(codec::parseJson(jsonString)); }

std::string NestedDataPool::getJSON() const { return codec::writeJson(obj); }

// Works in the caller's buffer, which holds the uncompressed bytes afterwards.
void NestedDataPool::loadByteArray(codec::Bytes& BA) {
  codec::zlibUncompressInPlace(BA);
  loadUncompressedByteArray(BA);
}

void NestedDataPool::loadUncompressedByteArray(codec::ByteView amf3) { replaceRoot(codec::decodeAmf3(amf3)); }

codec::Bytes NestedDataPool::getByteArray() const { return codec::encodeBlob(obj); }

std::string NestedDataPool::getUniqueSaveID() const {
  Value stamp = obj.get("saveID");
  return stamp.isAbsent() ? std::string() : stamp.toText();
}

// Only an object root can carry the stamp; for other roots this does nothing.
void NestedDataPool::stampRoot() {
  if (obj.isObject()) obj.set("saveID", Value(AF::getUniqueID()));
}

void NestedDataPool::openSharedObject(const std::string& name, bool local) {
  SO = codec::StoredRecord::open(name, local ? "" : "/");
}

// Gives the save and clear methods the record opened last, and throws if there is none.
codec::StoredRecord& NestedDataPool::openRecord() const {
  if (!SO) throw rt::Error(std::string(codec::StoredRecord::kTypeName) + " is not loaded");
  return *SO;
}

bool NestedDataPool::loadSharedObjectJSON(const std::string& name, bool local) {
  openSharedObject(name, local);
  Value text = SO->get("jsonString");
  // Missing or empty text counts as nothing saved: the tree stays as it is, but the record remains
  // open for a later save.
  if (text.isAbsent() || (text.isString() && text.asString().empty())) return false;
  try {
    loadJSON(text.toText());
  } catch (const rt::Error& e) {
    // The framing held but the text inside does not read: keep it aside
    // before anything can write over it.
    SO->setAside(e.what());
    throw;
  }
  return true;
}

bool NestedDataPool::loadSharedObjectByteArray(const std::string& name, bool local) {
  openSharedObject(name, local);
  // A copy: the record keeps its compressed bytes, so it loads again.
  std::optional<codec::Bytes> bytes = SO->getBytes("byteArray");
  // Only missing bytes count as nothing saved; the tree is then left alone.
  if (!bytes) return false;
  try {
    loadByteArray(*bytes);
  } catch (const rt::Error& e) {
    SO->setAside(e.what());
    throw;
  }
  return true;
}

void NestedDataPool::saveSharedObjectJSON(bool uniqueSave) {
  codec::StoredRecord& record = openRecord();
  // Stamped before getJSON runs, so the new ID is part of the text written.
  if (uniqueSave) stampRoot();
  record.set("jsonString", Value(getJSON()));
  record.flush();
  // Reached only when the write has not thrown, so a save that throws is not counted.
  ++saveID;
}

void NestedDataPool::saveSharedObjectByteArray(bool uniqueSave) {
  codec::StoredRecord& record = openRecord();
  // The stamp has to be in the tree before getByteArray encodes it.
  if (uniqueSave) stampRoot();
  record.setBytes("byteArray", getByteArray());
  record.flush();
  ++saveID;
}

// Clears the stored record only; the tree in memory and the save count are untouched.
void NestedDataPool::clearSharedObject() { openRecord().clear(); }
