// Small shared types of the world and its parts: the layer table, the view
// corners per layer, point lists, placements and the host's hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/value.h"
#include "runtime/geometry.h"

namespace rt {
class Sprite;
}

// Layer number (1 to 5 in front, 21 to 26 behind) to its layer sprite.
using LayerLinks = std::map<int32_t, std::shared_ptr<rt::Sprite>>;

// The stage's top-left (p1) and bottom-right (p2) corners seen in one
// layer's coordinates. The world writes the points in place every frame; the
// front layers share the world's own two view-corner points.
struct VektCornerPair {
  std::shared_ptr<rt::Point> p1;
  std::shared_ptr<rt::Point> p2;
};
// Layer number to its corner pair; the same eleven numbers as LayerLinks.
using Corners = std::map<int32_t, VektCornerPair>;

// A record's point list. Shared, because some holders keep the very list
// they were given (a body's shape record); null means "no points".
using VektPointList = std::shared_ptr<std::vector<rt::Point>>;

// Where the world-object instance being loaded is placed: a position and a
// rotation in degrees.
struct VektModifyParams {
  double x = 0;
  double y = 0;
  double rotation = 0;
};

// The world's sound hook for conditions and activators: a sound name and,
// depending on the caller, more arguments.
using PlaySoundFunction = std::function<void(const std::vector<codec::Value>& arguments)>;

// The host's optional record: its plain entries ("Filter", a version
// value, ...) and the functions of its "ExternalCall" member by name (the
// camera shake, the conditions' host calls). This program passes none.
struct VektExternalInfo {
  using Function = std::function<codec::Value(const std::vector<codec::Value>& arguments)>;
  codec::Value data = codec::Value::object();
  std::map<std::string, Function> ExternalCall;

  // Null when there is no such function.
  const Function* findCall(const std::string& name) const {
    auto it = ExternalCall.find(name);
    return it == ExternalCall.end() || !it->second ? nullptr : &it->second;
  }
};
