// Seed inputs for the codec fuzzers: well-formed blobs, AMF3 values and
// JSON texts of the shapes the game stores, each small enough to mutate fast.
#pragma once

#include <string>
#include <vector>

#include "codec/amf3.h"
#include "codec/json.h"
#include "codec/value.h"

namespace fuzzcorpus {

// One of these values is cyclic, so the caller passes the vector to release once it is done with
// them.
inline std::vector<codec::Value> values() {
  using codec::Value;
  std::vector<Value> out;
  Value part = Value::object({{"type", "PartPoly"}, {"UID", "P1"}, {"MID", "M1"}, {"layerNum", 0},
                              {"depth", 3}, {"currentX", 120.5}, {"currentY", -40},
                              {"PX", Value::array({0, 25.5, 25.5, 0})}, {"PY", Value::array({0, 0, 30, 30})},
                              {"saveData", Value::object({{"isStatic", false}, {"material", "MorvanePart1"}})}});
  // The same part stands in the outer list and twice in the group, so its AMF3 form holds object
  // references as well as the object itself.
  Value group = Value::object({{"type", "PartGroup"}, {"partList", Value::array({part, part})}});
  out.push_back(Value::object({{"partList", Value::array({part, group})}}));
  out.push_back(Value::object({{"InitData", Value::array({Value::object({{"uid", "P1"}, {"x", 1.5}, {"y", 2}, {"r", -0.25}})})}}));
  out.push_back(Value::object({{"latestCompletedLevel", 4}, {"completedLevels", Value::array({true, false, true})},
                               {"saveID", "LOYW3V28-0-2N9C"}}));
  Value cyclic = Value::object({{"name", "loop"}});
  // The object now holds itself. AMF3 can write that as a reference, JSON has no way to.
  cyclic.set("self", cyclic);
  out.push_back(cyclic);
  // AMF3 integers run from -268435456 to 268435455, so 268435456 has to be written as a double.
  // The repeated text can become a string reference.
  out.push_back(Value::array({Value(), nullptr, true, false, 0, -1, 268435455, -268435456, 268435456, 0.1,
                              "", "text", "text", Value::object(), Value::array()}));
  out.push_back(Value("a plain text value"));
  out.push_back(Value(3.25));
  return out;
}

inline void release(std::vector<codec::Value>& vs) {
  for (auto& v : vs) codec::clearTree(v);
}

inline std::vector<std::string> jsonTexts() {
  std::vector<std::string> out;
  std::vector<codec::Value> vs = values();
  for (const auto& v : vs) {
    try {
      out.push_back(codec::writeJson(v));
    } catch (const std::exception&) {
      // the cyclic seed has no JSON form
    }
  }
  // Only after the loop, because clearing empties the trees that writeJson reads.
  release(vs);
  out.push_back("  [1, -0, 1e10, 2.5E-3, \"\\u00e9\\n\\\"\", {\"a\": [true, false, null]}]  ");
  // Raw two-byte and four-byte UTF-8, and an integer beyond the signed 64-bit range.
  out.push_back("{\"k\":\"\xC3\xA9\xF0\x9F\x98\x80\",\"n\":-12345678901234567890}");
  return out;
}

}  // namespace fuzzcorpus
