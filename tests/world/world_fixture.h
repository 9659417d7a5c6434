// A world on a headless stage over a store whose level slot 0 and world
// objects are given as part records by the test.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Global.h"
#include "codec/value.h"
#include "codec/zlib.h"
#include "runtime/display/events.h"
#include "runtime/display/keyboard.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/GameSaveFile.h"
#include "store/test_util.h"
#include "world/PhysicsWorld.h"

namespace worldtest {

using codec::Value;

// One part record with all the keys the loader reads; points relative to (x, y).
inline Value record(const std::string& type, const std::string& uid, double x = 0, double y = 0,
                    Value saveData = Value::object(), const std::vector<rt::Point>& points = {}) {
  Value px = Value::array(), py = Value::array();
  for (const auto& p : points) {
    px.push(p.x);
    py.push(p.y);
  }
  return Value::object({{"type", type},
                        {"UID", uid},
                        {"MID", uid + "-m"},
                        {"layerNum", 1},
                        {"depth", 0},
                        {"currentX", x},
                        {"currentY", y},
                        {"saveData", saveData},
                        {"PX", px},
                        {"PY", py},
                        {"TPX", px},
                        {"TPY", py}});
}

inline Value group(const std::string& type, const std::string& uid, std::vector<Value> children,
                   Value saveData = Value::object(), double x = 0, double y = 0) {
  Value r = record(type, uid, x, y, std::move(saveData));
  r.set("partList", Value::arrayOf(std::move(children)));
  return r;
}

inline std::vector<rt::Point> square(double half) {
  return {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
}

// A world object of the world-object data: its name and its records.
inline Value worldObject(const std::string& name, std::vector<Value> children) {
  return group("PartGroup", "wo-" + name, std::move(children), Value::object({{"subtype", name}}));
}

class WorldFixture {
 public:
  explicit WorldFixture(std::vector<Value> level = {}, std::vector<Value> worldObjects = {}) {
    Global::resetForTests();
    stage = rt::Stage::create(640, 480);
    container = rt::Sprite::create();
    stage->addChild(container);
    setContent(std::move(level), std::move(worldObjects));
  }
  ~WorldFixture() {
    world.reset();
    GameSaveFile::setAssetsFactory({});
  }

  // Makes the store and the world anew with the given slot-0 records.
  void setContent(std::vector<Value> level, std::vector<Value> worldObjects = {}) {
    world.reset();
    std::vector<std::pair<std::string, codec::Bytes>> members;
    auto add = [&](const std::string& item, const Value& root) {
      members.emplace_back("Embed_" + item + "_Data", codec::encodeBlob(root));
    };
    add("Level0Parts", Value::object({{"partList", Value::arrayOf(level)}}));
    for (int i = 1; i < 64; ++i) add("Level" + std::to_string(i) + "Parts", Value::object({{"partList", Value::array()}}));
    add("WorldObject0Parts", Value::object({{"partList", Value::arrayOf(worldObjects)}}));
    add("MaterialList0", Value::object({{"materialList", Value::array()}}));
    table = std::make_unique<EmbedTable>("Fixture", std::move(members));
    gsf = std::make_shared<GameSaveFile>(GameSaveFile::Setup{table.get(), [] { return int64_t{0}; }});
    while (gsf->updateLoading() < 1) {
    }
    world = std::make_unique<PhysicsWorld>(container, gsf);
    trace.clear();
  }

  VektPartList& parts() { return world->getVektPartList(); }

  // Stage events, which the world relays to the key parts between frames.
  void press(uint32_t code, bool down = true) {
    rt::KeyboardEvent event(down ? rt::KeyboardEvent::KEY_DOWN : rt::KeyboardEvent::KEY_UP);
    event.keyCode = code;
    stage->dispatchEvent(event);
  }
  void loseFocus() {
    rt::Event event(rt::Event::DEACTIVATE);
    stage->dispatchEvent(event);
  }

  // Lines of the trace that start with prefix.
  std::vector<std::string> tracesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : trace.lines())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  MemoryStorage storage;
  rt::TraceCapture trace;
  std::shared_ptr<rt::Stage> stage;
  std::shared_ptr<rt::Sprite> container;
  std::unique_ptr<EmbedTable> table;
  std::shared_ptr<GameSaveFile> gsf;
  std::unique_ptr<PhysicsWorld> world;
};

}  // namespace worldtest
