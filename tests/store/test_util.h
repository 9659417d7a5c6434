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
#include "support/memory_record_store.h"

// Local storage kept in memory for the length of a test; records opened
// before are forgotten so each test starts from an empty storage.
class MemoryStorage {
 public:
  using Store = MemoryStore;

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
