/*
 * Looks up a body part's start pose by "uid" in the root's "InitData" array, reading through
 * getRoot so that the cursor plays no part. Elements that are not records are passed over.
 */
#include "store/StartPoses.h"

#include <cmath>

#include "runtime/trace.h"

bool hasStartPoses(const NestedDataPool& pool) { return !pool.getRoot().get("InitData").isAbsent(); }

std::optional<StartPose> findStartPose(const NestedDataPool& pool, const std::string& uid) {
  codec::Value records = pool.getRoot().get("InitData");
  if (!records.isList()) return std::nullopt;
  const codec::Value wanted(uid);
  for (size_t i = 0; i < records.size(); ++i) {
    codec::Value record = records.get(i);
    if (!record.isRecord() || !codec::looseEquals(record.get("uid"), wanted)) continue;
    codec::Value x = record.get("x"), y = record.get("y"), r = record.get("r");
    auto finite = [](const codec::Value& v) { return v.isNumber() && std::isfinite(v.asNumber()); };
    if (!finite(x) || !finite(y) || !finite(r)) {
      rt::trace("warning: start pose of " + uid + " has no finite x, y and r at MorvaneWorld");
      // Ends the search: after a bad record, a later one with the same "uid" is not tried.
      return std::nullopt;
    }
    return StartPose{x.asNumber(), y.asNumber(), r.asNumber()};
  }
  return std::nullopt;
}
