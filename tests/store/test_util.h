// Small helpers of the store tests.
#pragma once

#include <functional>
#include <string>

#include "runtime/error.h"

// The text of the rt::Error that f throws, or "" when it throws none.
inline std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.what();
  }
  return "";
}

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "codec/stored_record.h"
#include "runtime/storage.h"

// Local storage kept in memory for the length of a test; records opened
// before are forgotten so each test starts from an empty storage.
class MemoryStorage {
 public:
  struct Store : rt::RecordStore {
    std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> records;
    bool failSaves = false;
    std::optional<std::vector<uint8_t>> load(const std::string& scope, const std::string& name) override {
      auto it = records.find({scope, name});
      if (it == records.end()) return std::nullopt;
      return it->second;
    }
    void save(const std::string& scope, const std::string& name, const std::vector<uint8_t>& bytes) override {
      if (failSaves) throw rt::Error("disk full");
      records[{scope, name}] = bytes;
    }
    void erase(const std::string& scope, const std::string& name) override { records.erase({scope, name}); }
    // Keeps the damaged bytes under name + ".damaged", newest only.
    bool quarantine(const std::string& scope, const std::string& name) override {
      auto it = records.find({scope, name});
      if (it == records.end()) return false;
      records[{scope, name + ".damaged"}] = it->second;
      records.erase(it);
      return true;
    }
  };

  MemoryStorage() : store(std::make_shared<Store>()) {
    codec::StoredRecord::closeAll();
    rt::setRecordStore(store);
  }
  ~MemoryStorage() {
    codec::StoredRecord::closeAll();
    rt::setRecordStore(nullptr);
  }
  // What a restart of the program sees: the storage, no open records.
  void restart() { codec::StoredRecord::closeAll(); }

  std::shared_ptr<Store> store;
};
