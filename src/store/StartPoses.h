// Reading the start-pose files ("Level" + slot + "Init"): a root record with
// "InitData", an array of records "uid", "x", "y" and "r" (radians).
#pragma once

#include <optional>
#include <string>

#include "store/NestedDataPool.h"

struct StartPose {
  double x = 0;
  double y = 0;
  double r = 0;
};

// True when the pool's root holds "InitData".
bool hasStartPoses(const NestedDataPool& pool);

// The start pose of the body part with that unique id, read from the root
// without moving the pool's cursor. The first record with that "uid" decides;
// when its "x", "y" or "r" is missing or not a finite number the record is
// ignored with a warning, so that no bad pose reaches the physics.
std::optional<StartPose> findStartPose(const NestedDataPool& pool, const std::string& uid);
