// A tree of plain values (records, arrays, leaves) walked and edited through
// a cursor with a stack of the containers above it. It is the in-memory form
// of all stored data: level, world-object, material and start-pose files and
// the progress record.
//
// Containers handed out are the live ones, and emptying is done in place, so
// a holder of an inner container sees it vanish when the tree is emptied or
// replaced by a load.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "codec/bytes.h"
#include "codec/stored_record.h"
#include "codec/value.h"

class NestedDataPool {
 public:
  using Value = codec::Value;

  NestedDataPool();
  virtual ~NestedDataPool();
  NestedDataPool(const NestedDataPool&) = delete;
  NestedDataPool& operator=(const NestedDataPool&) = delete;

  // --- cursor -------------------------------------------------------------
  // A text key for a record, a number for an array; no key enters the last
  // element of an array.
  void goInto(const Value& nameOrIndex = Value());
  void returnFrom();
  void returnToTop();
  Value getCurrentObject() const { return cobj; }
  void setCurrentObject(const Value& container) { cobj = container; }

  // --- reading at the cursor ----------------------------------------------
  bool checkIfPropertyExists(const Value& nameOrIndex) const;
  Value getValue(const Value& nameOrIndex) const;
  int32_t getCurrentArrayLength() const;
  std::string getPropertyType(const Value& nameOrIndex = Value()) const;

  // --- writing at the cursor ----------------------------------------------
  void createObject(const std::string& name = "", bool andGoto = false);
  void createArray(const std::string& name = "", bool andGoto = false);
  void createValue(const Value& value, const std::string& name = "");
  void createValueForArray(const Value& nameOrIndex, const Value& value);

  // --- emptying -----------------------------------------------------------
  void destroy();
  void destroyFromCurrent();

  // --- stored forms -------------------------------------------------------
  // Every load decodes into a new tree first: a text or blob that does not
  // decode throws and leaves the tree as it was. Only a good load empties
  // the old tree (in place) and puts the new root in. Loads move neither the
  // cursor nor the parent stack.
  void loadJSON(const std::string& jsonString);
  // Decompresses BA in place (afterwards it holds the AMF3 bytes, so it
  // cannot be decoded a second time), then reads the root from it.
  void loadByteArray(codec::Bytes& BA);
  // The same for bytes that are already decompressed.
  void loadUncompressedByteArray(codec::ByteView amf3);
  std::string getJSON() const;
  codec::Bytes getByteArray() const;

  // Named local storage: the record `name`, in the program's own scope when
  // local, else in the site-wide scope "/". The record stays open for later
  // saves even when it holds nothing; false then, and the tree is unchanged.
  bool loadSharedObjectJSON(const std::string& name, bool local = true);
  bool loadSharedObjectByteArray(const std::string& name, bool local = true);
  // Writes the tree into the open record and flushes it; with uniqueSave the
  // root is stamped with a new "saveID" first. Throws "StoredRecord is not
  // loaded" when no record was opened.
  void saveSharedObjectJSON(bool uniqueSave = true);
  void saveSharedObjectByteArray(bool uniqueSave = true);
  void clearSharedObject();

  int32_t getSaveID() const { return saveID; }
  // The root's "saveID" stamp, or "" when there is none.
  std::string getUniqueSaveID() const;

  // The root itself.
  Value getRoot() const { return obj; }

  // Empties a value in place, to any depth: records keep their keys, now
  // holding null; arrays end with length 0.
  static void emptyValue(const Value& v);

 protected:
  // Puts the cursor and the parent stack back as they were when a read that
  // moves the cursor fails part-way.
  class CursorRestore {
   public:
    explicit CursorRestore(NestedDataPool& pool)
        : pool_(pool), cobj_(pool.cobj), depth_(pool.parents.size()), exceptions_(std::uncaught_exceptions()) {}
    ~CursorRestore() {
      if (std::uncaught_exceptions() <= exceptions_) return;
      pool_.cobj = cobj_;
      if (pool_.parents.size() > depth_) pool_.parents.resize(depth_);
    }
    CursorRestore(const CursorRestore&) = delete;
    CursorRestore& operator=(const CursorRestore&) = delete;

   private:
    NestedDataPool& pool_;
    Value cobj_;
    size_t depth_;
    int exceptions_;
  };

  // Puts a decoded root in place of the old tree.
  void replaceRoot(Value root);
  // Stamps the root with a new unique id, when it is a record.
  void stampRoot();
  void openSharedObject(const std::string& name, bool local);
  codec::StoredRecord& openRecord() const;

  Value obj;
  Value cobj;
  std::vector<Value> parents;
  std::shared_ptr<codec::StoredRecord> SO;
  int32_t saveID = -1;

 private:
  // The value under a key of the container at the cursor; undefined for a
  // key that does not fit the container.
  Value lookup(const Value& key) const;
  void checkKeyKind(const Value& key) const;
  void createContainer(const Value& container, const std::string& name, bool andGoto,
                       const char* inObjectError, const char* inArrayError);
};
