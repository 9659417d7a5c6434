// Building body and joint parts the way the part-tree loader does, for the
// tests of the two kinds.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codec/value.h"
#include "physics/space.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"
#include "world/VektPartBuilder.h"
#include "world/VektPartConstraint.h"

namespace partfixture {

using codec::Value;
using Points = std::vector<rt::Point>;

// A trace line that begins with start.
inline bool hasLine(const rt::TraceCapture& trace, const std::string& start) {
  for (const auto& l : trace.lines())
    if (l.rfind(start, 0) == 0) return true;
  return false;
}

inline VektPointList pointList(Points p) { return std::make_shared<Points>(std::move(p)); }

// A body part at (x, y) with its ids set and its save data loaded.
inline std::shared_ptr<VektPartBody> makeBody(int32_t x, int32_t y, const Value& saveData = Value::object(),
                                              const std::string& uid = "body") {
  auto body = std::make_shared<VektPartBody>(x, y);
  body->setUniqueID(uid);
  body->setModifyID(uid + "-m");
  body->loadSaveData(saveData);
  return body;
}

// One shape record as the loader adds it: textured when its save data has a
// non-empty "subtype", the very point list kept as its part points.
inline void addShape(VektPartBody& body, const VektGeometry& geometry, const VektPointList& points,
                     const std::string& uid, double offsetX = 0, double offsetY = 0,
                     const Value& saveData = Value::object(), int32_t layer = 1) {
  const Value subtype = saveData.get("subtype");
  const bool textured = !subtype.isAbsent() && subtype.toText() != "";
  body.addPart(geometry, uid, uid + "-m", layer, saveData, offsetX, offsetY, textured ? points : nullptr, points);
  body.setPartUsed();
}

inline void addPoly(VektPartBody& body, const Points& points, const std::string& uid, double offsetX = 0,
                    double offsetY = 0, const Value& saveData = Value::object(), int32_t layer = 1) {
  auto list = pointList(points);
  addShape(body, VektPartBuilder().buildGeomPoly(*list), list, uid, offsetX, offsetY, saveData, layer);
}

inline void addCircle(VektPartBody& body, const Points& points, const std::string& uid, double offsetX = 0,
                      double offsetY = 0, const Value& saveData = Value::object()) {
  auto list = pointList(points);
  addShape(body, VektPartBuilder().buildCircleShape(*list), list, uid, offsetX, offsetY, saveData);
}

// A free square record of the given size centred on the body's position:
// what a level's "PartPoly" at top level makes.
inline std::shared_ptr<VektPartBody> squareBody(int32_t x, int32_t y, double size, const Value& saveData = Value::object(),
                                                const std::string& uid = "body") {
  auto body = makeBody(x, y, saveData, uid);
  const double h = size / 2;
  addPoly(*body, {{-h, -h}, {h, -h}, {h, h}, {-h, h}}, uid);
  body->align();
  return body;
}

// A joint part at (x, y) made from its save data and points, as the loader
// makes one.
inline std::shared_ptr<VektPartConstraint> makeJoint(int32_t x, int32_t y, const Value& saveData, const Points& points,
                                                     const std::string& uid = "joint") {
  auto joint = std::make_shared<VektPartConstraint>(x, y);
  joint->setUniqueID(uid);
  joint->setModifyID(uid + "-m");
  joint->createNew(saveData, pointList(points));
  return joint;
}

}  // namespace partfixture
