// One level that uses the behaviour kinds together: the player P, pushed
// right while RIGHT is held, runs into the crate C; the condition "hit"
// sees the collision, an activator takes the crate away in that frame and
// another, sorted before it, plays "crash" once at the crate; the camera
// follows the player.
#pragma once

#include <memory>
#include <vector>

#include "world_parts/behaviour_level.h"

namespace behaviour {

inline constexpr double kScenarioSpeedLimit = 300;

inline std::vector<Value> scenarioLevel() {
  return {
      box("P", 100, 240),
      box("C", 400, 240, 15),
      key("K", Value::object({{"subtype", "Impulse"},
                              {"cuid", ids({"P"})},
                              {"impulseKey", "RIGHT"},
                              {"impulseKeyAlt", "D"},
                              {"impulseConstant", true},
                              {"impulseValueX", 4000},
                              {"velocityMax", kScenarioSpeedLimit}})),
      condition("hit", Value::object({{"subtype", "CollisionAny"}, {"cuid", ids({"C"})}, {"isEqualTo", true}})),
      activator("remove", Value::object({{"subtype", "removeFromSpace"}, {"cuid", ids({"hit", "", "C"})},
                                         {"timeOut", 0}})),
      activator("sound", Value::object({{"subtype", "playSound"}, {"cuid", ids({"hit", "", "C"})},
                                        {"soundName", "crash"}, {"sendCoordinates", true},
                                        {"selfDestructOnTrue", true}, {"priority", 0}})),
      camera("CAM", 100, 240, Value::object({{"cuid", ids({"P"})},
                                             {"posVelocityMax", 600},
                                             {"posTransformMaxX", 150},
                                             {"posTransformMaxY", 100},
                                             {"posSpeedCoeff", 0.05},
                                             {"posVelocityCurve", 2},
                                             {"zoomVelocityMax", 600},
                                             {"zoomTransformMin", 1},
                                             {"zoomTransformMax", 1.5},
                                             {"zoomSpeedCoeff", 0.05},
                                             {"zoomVelocityCurve", 2}})),
  };
}

// The scenario loaded into a world with a host record, so that the sound
// hook is kept.
inline std::unique_ptr<Level> scenario() { return std::make_unique<Level>(scenarioLevel(), 0, host()); }

}  // namespace behaviour
