// One frame of a level whose emitter holds its full cap of particles: the
// space step with every particle body, the emitter's ageing of each
// particle, and the graphics pass over one animated graphic per particle.
// Target: well under 1 ms per frame natively.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicAssetList.h"
#include "physics/space.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/sprite.h"
#include "store/MaterialList.h"
#include "store/NestedPartList.h"
#include "world/VektMaterialList.h"
#include "world/VektPartList.h"
#include "world/defaults.h"
#include "world/parts/VektPartEmitter.h"

namespace {

using codec::Value;

Value record(const std::string& type, const std::string& uid, double x, double y, Value saveData,
             std::vector<rt::Point> points = {}) {
  Value px = Value::array(), py = Value::array();
  for (const rt::Point& p : points) {
    px.push(p.x);
    py.push(p.y);
  }
  return Value::object({{"type", type}, {"UID", uid}, {"MID", "m"}, {"layerNum", 1}, {"depth", 0},
                        {"currentX", x}, {"currentY", y}, {"saveData", std::move(saveData)},
                        {"PX", px}, {"PY", py}, {"TPX", px}, {"TPY", py}});
}

// Sparks pass through each other (mask 0), as particles do.
Value circle(const std::string& uid, double x, double y, double radius, const char* bodyType) {
  return record("PartCircle", uid, x, y,
                Value::object({{"bodyType", bodyType}, {"collisionGroup", 2}, {"collisionMask", 0}}),
                {{0, 0}, {radius, 0}});
}

std::shared_ptr<rt::Shape> box(uint32_t colour) {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(colour);
  s->graphics().drawRect(-3, -3, 6, 6);
  s->graphics().endFill();
  return s;
}

struct EmitterScene {
  EmitterScene() {
    level->loadJSON("{\"partList\": []}");
    objects->loadJSON("{\"partList\": []}");
    // The emitter sits on a static body and throws sparks that live a second:
    // twenty a frame would need 1200, so the scene stands at the cap and
    // recycles every spark that times out.
    level->getRoot().get("partList").push(circle("E", 320, 400, 5, "STATIC"));
    level->getRoot().get("partList").push(record(
        "PartEmitter", "EM", 0, 0,
        Value::object({{"subtype", "spark"}, {"cuid", Value::array({"", "E"})}, {"ratePerFrame", 20}, {"removeMode", "timeOut"}, {"timeOutValue", 60},
                       {"particleRotation", 0}, {"impulseValueX", 0}, {"impulseValueY", -2},
                       {"randomImpulseValueMin", 0.5}, {"randomImpulseValueMax", 2}})));
    Value spark = record("PartGroupLink", "wo", 0, 0, Value::object({{"subtype", "spark"}}));
    spark.set("partList",
              Value::array({circle("P", 0, 0, 2, "DYNAMIC"),
                            record("PartGraphic", "PG", 0, 0,
                                   Value::object({{"cuid", Value::array({"P"})}, {"gX", 0}, {"gY", 0},
                                                  {"grot", 0}, {"subtype", "anim"}}))}));
    objects->getRoot().get("partList").push(spark);

    auto clip = rt::MovieClip::create();
    for (int f = 1; f <= 8; ++f) clip->placeOnFrame(box(0xff8000 + f * 16), f);
    graphics->addReel(clip, "anim");
    auto grey = rt::PixelBuffer::create(4, 4, true, 0xff808080);
    graphics->addBitmap(rt::Bitmap::create(grey), "placeholder_square");
    textures->addBitmap(rt::Bitmap::create(grey), "placeholder_square");
    materials.loadMaterials(std::make_shared<MaterialList>());
    for (int32_t n : {1, 2, 3, 4, 5, 21, 22, 23, 24, 25, 26}) {
      layers[n] = rt::Sprite::create();
      corners[n] = {std::make_shared<rt::Point>(0, 0), std::make_shared<rt::Point>(640, 480)};
    }
    space.setGravity({0, 600});
    list.setObjects(level, objects, &materials, graphics, textures, &layers);
    list.loadParts();
    list.addToSpace(&space);
  }

  void frame() {
    space.step(1.0 / 60);
    list.updateBodies();
    list.updateConditions();
    list.updateActivators(*corners[1].p1, *corners[1].p2);
    list.updateEmitters();
    list.updateGraphics(corners);
  }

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

void EmitterFrameAtTheCap(benchmark::State& state) {
  EmitterScene scene;
  while (scene.list.getEList().at(0)->getParticleCount() < world::defaults::kMaxParticlesPerEmitter)
    scene.frame();
  for (auto _ : state) scene.frame();
  state.counters["particles"] = static_cast<double>(scene.list.getEList().at(0)->getParticleCount());
}
BENCHMARK(EmitterFrameAtTheCap)->Unit(benchmark::kMicrosecond);

}  // namespace
