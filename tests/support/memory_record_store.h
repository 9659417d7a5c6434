// Local storage in memory, with switches for the failures a device can have;
// a damaged record is moved aside under its name + ".damaged", or a copy
// of it kept under its name + ".damaged.1".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/error.h"
#include "runtime/storage.h"

class MemoryStore : public rt::RecordStore {
 public:
  std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> records;
  bool failReads = false;
  bool failWrites = false;
  bool damagedPlace = false;  // something at the record's place that is no record
  bool refuseQuarantine = false;
  bool refuseCopies = false;  // no copy can be kept aside (a full device)
  int saves = 0;

  std::optional<std::vector<uint8_t>> load(const std::string& scope, const std::string& name) override {
    if (damagedPlace) throw rt::DamagedRecord("local storage: not a plain file");
    if (failReads) throw rt::Error("device not ready");
    auto it = records.find({scope, name});
    if (it == records.end()) return std::nullopt;
    return it->second;
  }
  void save(const std::string& scope, const std::string& name, const std::vector<uint8_t>& bytes) override {
    if (failWrites) throw rt::Error("local storage: disk full");
    ++saves;
    records[{scope, name}] = bytes;
  }
  void erase(const std::string& scope, const std::string& name) override { records.erase({scope, name}); }
  bool quarantine(const std::string& scope, const std::string& name) override {
    if (refuseQuarantine) return false;
    if (damagedPlace) {
      damagedPlace = false;
      return true;
    }
    auto it = records.find({scope, name});
    if (it == records.end()) return false;
    records[{scope, name + ".damaged"}] = it->second;
    records.erase(it);
    return true;
  }
  bool keepCopy(const std::string& scope, const std::string& name) override {
    auto it = records.find({scope, name});
    if (it == records.end()) return true;
    if (refuseCopies) return false;
    records[{scope, name + ".damaged.1"}] = it->second;
    return true;
  }
};
