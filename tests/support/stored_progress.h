// The progress record a player who finished every level before `first` has
// stored, written into a store the next program run starts on.
#pragma once

#include <memory>
#include <string>

#include "codec/stored_record.h"
#include "codec/value.h"
#include "runtime/storage.h"

inline void storeProgressBefore(const std::shared_ptr<rt::RecordStore>& storage, int first) {
  if (first == 1) return;
  rt::setRecordStore(storage);
  rt::setProgramStoragePath("/morvanis");
  codec::StoredRecord::closeAll();
  std::string flags;
  for (int i = 0; i < 60; ++i) flags += std::string(i ? "," : "") + (i < first - 1 ? "true" : "false");
  auto record = codec::StoredRecord::open("MorvanisSave", "/");
  record->set("jsonString", codec::Value(R"({"latestCompletedLevel":)" + std::to_string(first - 2) +
                                         R"(,"completedLevels":[)" + flags + R"(],"saveID":"EARLIER"})"));
  record->flush();
  codec::StoredRecord::closeAll();
  rt::setRecordStore(nullptr);
}
