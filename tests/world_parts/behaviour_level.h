// Small levels of behaviour parts (conditions, keys, activators,
// overriders, cameras) built from part records and run through the real
// world: its loader, linker, space and frame order.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "physics/body.h"
#include "runtime/display/events.h"
#include "runtime/display/keyboard.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/parts/VektPartActivator.h"
#include "world/parts/VektPartCamera.h"
#include "world/parts/VektPartCondition.h"
#include "world/parts/VektPartGraphic.h"
#include "world/parts/VektPartKey.h"
#include "world/world_fixture.h"
#include "graphics/GraphicAssetList.h"
#include "runtime/display/movie_clip.h"
#include "store/GameSaveFile.h"

namespace behaviour {

using worldtest::Value;

inline Value join(Value base, const Value& extra) {
  for (const auto& [key, value] : extra.asRecord()) base.set(key, value);
  return base;
}

inline Value ids(std::initializer_list<const char*> list) {
  Value out = Value::array();
  for (const char* id : list) out.push(id);
  return out;
}

// A square body of half size `half` centred at (x, y).
inline Value box(const std::string& uid, double x, double y, double half = 10, const char* bodyType = "DYNAMIC",
                 const Value& extra = Value::object()) {
  return worldtest::record("PartPoly", uid, x, y, join(Value::object({{"bodyType", bodyType}}), extra),
                           worldtest::square(half));
}

inline Value condition(const std::string& uid, const Value& data) {
  return worldtest::record("PartCondition", uid, 0, 0, data);
}
inline Value key(const std::string& uid, const Value& data) { return worldtest::record("PartKey", uid, 0, 0, data); }
// An activator whose creation point is its position.
inline Value activator(const std::string& uid, const Value& data, double x = 0, double y = 0) {
  return worldtest::record("PartActivator", uid, x, y, join(Value::object({{"cdp", Value::array({0, 0, 0})}}), data),
                           {{0, 0}});
}
inline Value overrider(const std::string& uid, const Value& data) {
  return worldtest::record("PartOverrider", uid, 0, 0, data);
}
// A camera whose camera point is its position.
inline Value camera(const std::string& uid, double x, double y, const Value& data) {
  return worldtest::record("PartCamera", uid, x, y, join(Value::object({{"cdp", Value::array({0})}}), data), {{0, 0}});
}
inline Value pivot(const std::string& uid, const std::string& a, const std::string& b, double x, double y,
                   const Value& extra = Value::object()) {
  return worldtest::record("PartJoint", uid, x, y,
                           join(Value::object({{"subtype", "PivotJoint"},
                                               {"cuid", Value::array({a, b})},
                                               {"ddp", Value::array({Value::array({0}), Value::array({0})})}}),
                                extra),
                           {{0, 0}});
}
// A condition that is always true ("All" over no links) or always false.
inline Value constant(const std::string& uid, bool value) {
  return condition(uid, Value::object({{"subtype", "Condition"}, {"conditionType", value ? "All" : "Any"}, {"priority", 1}}));
}

// A static graphic of the animation "anim" (three frames) at (x, y).
inline Value graphicAt(const std::string& uid, double x, double y, const Value& extra = Value::object()) {
  return worldtest::record("PartGraphic", uid, x, y,
                           join(Value::object({{"cuid", Value::array({""})},
                                               {"gX", 0},
                                               {"gY", 0},
                                               {"grot", 0},
                                               {"subtype", "anim"}}),
                                extra));
}

// The "Condition" key G and the trigger T, true from the frame after G
// goes down.
inline std::vector<Value> trigger(Value extra = Value::object()) {
  return {key("G", Value::object({{"subtype", "Condition"}, {"conditionKey", "G"}})),
          condition("T", join(Value::object({{"subtype", "Condition"}, {"cuid", ids({"G"})}, {"isEqualTo", true},
                                             {"priority", 1}}),
                              extra))};
}

// A level in an enabled world; the host record and the sound hook are the
// test's. The load runs the first frame.
struct Level : worldtest::WorldFixture {
  explicit Level(std::vector<Value> level, double gravity = 0, std::shared_ptr<VektExternalInfo> host = nullptr,
                 std::vector<Value> worldObjects = {})
      : WorldFixture(std::move(level), std::move(worldObjects)), info(std::move(host)) {
    addAnimation();
    if (info) {
      world = std::make_unique<PhysicsWorld>(
          container, gsf, std::shared_ptr<const VektExternalInfo>(info),
          [this](const std::vector<Value>& arguments) { sounds.push_back(arguments); });
    }
    world->setGravity(gravity);
    world->enable();
    world->loadLevel("level", 0, false);
  }

  // "anim": three frames of 8 x 8 pixels whose anchor is their centre.
  void addAnimation() {
    auto clip = rt::MovieClip::create();
    for (uint32_t f = 1; f <= 3; ++f) {
      auto square = std::make_shared<rt::Shape>();
      square->graphics().beginFill(0x204060 * f);
      square->graphics().drawRect(-4, -4, 8, 8);
      square->graphics().endFill();
      clip->placeOnFrame(square, static_cast<int>(f));
    }
    gsf->getGraphicAssetListObject()->addReel(clip, "anim");
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) world->update();
  }

  template <class List>
  static auto findIn(const List& list, const std::string& uid) -> typename List::value_type {
    for (const auto& part : list)
      if (part->getUniqueID() == uid) return part;
    return nullptr;
  }
  std::shared_ptr<VektPartBody> bodyPart(const std::string& uid) { return findIn(parts().getBList(), uid); }
  std::shared_ptr<phys::Body> body(const std::string& uid) {
    auto part = bodyPart(uid);
    return part ? part->getBody() : nullptr;
  }
  std::shared_ptr<VektPartCondition> cond(const std::string& uid) { return findIn(parts().getCNList(), uid); }
  std::shared_ptr<VektPartKey> keyPart(const std::string& uid) { return findIn(parts().getKList(), uid); }
  std::shared_ptr<VektPartActivator> act(const std::string& uid) { return findIn(parts().getAList(), uid); }
  std::shared_ptr<VektPartConstraint> joint(const std::string& uid) { return findIn(parts().getCList(), uid); }
  std::shared_ptr<VektPartGraphic> graphic(const std::string& uid) { return findIn(parts().getGList(), uid); }
  // G down; the next frame is the trigger's first true frame.
  void fire() { press(rt::Keyboard::G); }
  void release() { press(rt::Keyboard::G, false); }
  phys::Space& space() { return world->getSpace(); }
  size_t tracesContaining(const std::string& text) const {
    size_t n = 0;
    for (const auto& line : trace.lines())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }

  std::shared_ptr<VektExternalInfo> info;
  std::vector<std::vector<Value>> sounds;
};

// A host record with nothing in it: the world then keeps the sound hook.
inline std::shared_ptr<VektExternalInfo> host() { return std::make_shared<VektExternalInfo>(); }

}  // namespace behaviour
