// Small levels built from part records, loaded, linked and stepped through
// the part list in the world's frame order: for the tests and the benchmark
// of spawned world objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "codec/value.h"
#include "graphics/GraphicAssetList.h"
#include "physics/space.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/sprite.h"
#include "store/MaterialList.h"
#include "store/NestedPartList.h"
#include "world/VektMaterialList.h"
#include "world/VektPartList.h"
#include "world/parts/VektPartEmitter.h"

namespace levelrecords {

using codec::Value;

// A part record as the level data holds it.
inline Value record(const std::string& type, const std::string& uid, double x, double y, Value saveData,
                    std::vector<rt::Point> points = {}) {
  Value px = Value::array(), py = Value::array();
  for (const rt::Point& p : points) {
    px.push(p.x);
    py.push(p.y);
  }
  return Value::object({{"type", type},
                        {"UID", uid},
                        {"MID", "m-" + uid},
                        {"layerNum", 1},
                        {"depth", 0},
                        {"currentX", x},
                        {"currentY", y},
                        {"saveData", std::move(saveData)},
                        {"PX", px},
                        {"PY", py},
                        {"TPX", px},
                        {"TPY", py}});
}

// A circle body; extra save-data keys join the body type.
inline Value circle(const std::string& uid, double x, double y, double radius, const char* bodyType = "DYNAMIC",
                    Value extra = Value::object()) {
  Value data = Value::object({{"bodyType", bodyType}});
  for (const auto& [key, value] : extra.asRecord()) data.set(key, value);
  return record("PartCircle", uid, x, y, data, {{0, 0}, {radius, 0}});
}

inline Value graphicOn(const std::string& uid, const std::string& body, double x, double y, const char* asset) {
  return record("PartGraphic", uid, x, y,
                Value::object({{"cuid", Value::array({Value(body)})},
                               {"gX", 0},
                               {"gY", 0},
                               {"grot", 0},
                               {"subtype", asset}}));
}

// A world object: its name and its parts.
inline Value worldObject(const std::string& name, std::vector<Value> parts) {
  Value r = record("PartGroupLink", "wo-" + name, 0, 0, Value::object({{"subtype", name}, {"grot", 0}}));
  r.set("partList", Value::arrayOf(std::move(parts)));
  return r;
}

// An emitter of the world object "spark" on the body "E"; settings join and
// override the required keys.
inline Value emitterRecord(const Value& settings) {
  Value data = Value::object({{"subtype", "spark"},
                              {"cuid", Value::array({"", "E"})},
                              {"particleRotation", 0},
                              {"impulseValueX", 0},
                              {"impulseValueY", 0}});
  for (const auto& [key, value] : settings.asRecord()) data.set(key, value);
  return record("PartEmitter", "EM", 0, 0, data);
}

// The level and world objects, the asset "anim" of a few frames, the
// eleven layers with the stage's corners, loaded and linked into space.
struct World {
  World(std::vector<Value> levelParts, std::vector<Value> worldObjects, int animFrames = 3) {
    level->loadJSON("{\"partList\": []}");
    objects->loadJSON("{\"partList\": []}");
    for (Value& part : levelParts) level->getRoot().get("partList").push(std::move(part));
    for (Value& object : worldObjects) objects->getRoot().get("partList").push(std::move(object));
    auto clip = rt::MovieClip::create();
    for (int f = 1; f <= animFrames; ++f) {
      auto box = std::make_shared<rt::Shape>();
      box->graphics().beginFill(0xff8000 + static_cast<uint32_t>(f) * 16);
      box->graphics().drawRect(-4, -4, 8, 8);
      box->graphics().endFill();
      clip->placeOnFrame(box, f);
    }
    graphics->addReel(clip, "anim");
    auto grey = rt::PixelBuffer::create(4, 4, true, 0xff808080);
    graphics->addBitmap(rt::Bitmap::create(grey), "placeholder_square");
    textures->addBitmap(rt::Bitmap::create(grey), "placeholder_square");
    materials.loadMaterials(std::make_shared<MaterialList>());
    for (int32_t n : {1, 2, 3, 4, 5, 21, 22, 23, 24, 25, 26}) {
      layers[n] = rt::Sprite::create();
      corners[n] = {std::make_shared<rt::Point>(0, 0), std::make_shared<rt::Point>(640, 480)};
    }
    space.setGravity({0, 0});
    list.setObjects(level, objects, &materials, graphics, textures, &layers);
    list.loadParts();
    list.addToSpace(&space);
  }

  // The world's frame, without cameras, materials and textures.
  void frame() {
    space.step(1.0 / 60);
    list.updateBodies();
    list.updateConditions();
    list.updateActivators(*corners[1].p1, *corners[1].p2);
    list.updateEmitters();
    list.updateGraphics(corners);
  }

  VektPartEmitter& emitter() { return *list.getEList().at(0); }

  std::shared_ptr<NestedPartList> level = std::make_shared<NestedPartList>();
  std::shared_ptr<NestedPartList> objects = std::make_shared<NestedPartList>();
  std::shared_ptr<GraphicAssetList> graphics = std::make_shared<GraphicAssetList>();
  std::shared_ptr<GraphicAssetList> textures = std::make_shared<GraphicAssetList>();
  VektMaterialList materials;
  LayerLinks layers;
  Corners corners;
  phys::Space space;
  VektPartList list;
};

}  // namespace levelrecords
