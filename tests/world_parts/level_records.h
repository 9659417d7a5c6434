// Records of small emitter levels, on the world tests' fixture: a circle
// body, a graphic on a body, an emitter of the world object "spark", and a
// world whose graphic list holds the animation "anim".
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GraphicAssetList.h"
#include "runtime/display/movie_clip.h"
#include "world/parts/VektPartEmitter.h"
#include "world/world_fixture.h"

namespace levelrecords {

using worldtest::Value;

// A circle body; extra save-data keys join the body type.
inline Value circle(const std::string& uid, double x, double y, double radius, const char* bodyType = "DYNAMIC",
                    const Value& extra = Value::object()) {
  Value data = Value::object({{"bodyType", bodyType}});
  for (const auto& [key, value] : extra.asRecord()) data.set(key, value);
  return worldtest::record("PartCircle", uid, x, y, data, {{0, 0}, {radius, 0}});
}

inline Value graphicOn(const std::string& uid, const std::string& body, const char* asset) {
  return worldtest::record(
      "PartGraphic", uid, 0, 0,
      Value::object({{"cuid", Value::array({Value(body)})}, {"gX", 0}, {"gY", 0}, {"grot", 0}, {"subtype", asset}}));
}

// An emitter of "spark" on the body "E"; settings join and override the
// keys every emitter record carries.
inline Value emitterRecord(const Value& settings) {
  Value data = Value::object({{"subtype", "spark"},
                              {"cuid", Value::array({"", "E"})},
                              {"particleRotation", 0},
                              {"impulseValueX", 0},
                              {"impulseValueY", 0}});
  for (const auto& [key, value] : settings.asRecord()) data.set(key, value);
  return worldtest::record("PartEmitter", "EM", 0, 0, data);
}

// The level loaded into an enabled world without gravity; its first frame
// has run inside loadLevel.
struct EmitterWorld : worldtest::WorldFixture {
  EmitterWorld(std::vector<Value> level, std::vector<Value> worldObjects, int animFrames = 3)
      : WorldFixture(std::move(level), std::move(worldObjects)) {
    auto clip = rt::MovieClip::create();
    for (int f = 1; f <= animFrames; ++f) {
      auto box = std::make_shared<rt::Shape>();
      box->graphics().beginFill(0xff8000 + static_cast<uint32_t>(f) * 16);
      box->graphics().drawRect(-4, -4, 8, 8);
      box->graphics().endFill();
      clip->placeOnFrame(box, f);
    }
    gsf->getGraphicAssetListObject()->addReel(clip, "anim");
    world->setGravity(0);
    world->enable();
    world->loadLevel("level", 0, false);
  }

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) world->update();
  }
  VektPartEmitter& emitter() { return *parts().getEList().at(0); }
};

}  // namespace levelrecords
