// The largest built-in level through the real world: load, link and clear
// (target: under 2 ms), and one frame of it (target: under 0.3 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Global.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/GameSaveFile.h"
#include "world/PhysicsWorld.h"

namespace {

struct World {
  World()
      : table(EmbedFiles::table()),
        gsf(std::make_shared<GameSaveFile>(GameSaveFile::Setup{&table, [] { return int64_t{0}; }})) {
    rt::setTraceSink([](std::string_view) {});
    while (gsf->updateLoading() < 1 && !gsf->isLoadingFailed()) {
    }
    stage = rt::Stage::create(640, 480);
    container = rt::Sprite::create();
    stage->addChild(container);
    world = std::make_unique<PhysicsWorld>(container, gsf);
    world->enable();
    // The slot with the most parts once loaded.
    size_t most = 0;
    for (int32_t i = 0; i < 64; ++i) {
      world->loadLevel("level", i, false);
      VektPartList& parts = world->getVektPartList();
      const size_t count = parts.getBList().size() + parts.getCList().size() + parts.getGList().size();
      if (count > most) {
        most = count;
        largest = i;
        partCount = count;
      }
      world->clearLevel();
    }
  }
  EmbedTable table;  // loading consumes the buffers
  std::shared_ptr<GameSaveFile> gsf;
  std::shared_ptr<rt::Stage> stage;
  std::shared_ptr<rt::Sprite> container;
  std::unique_ptr<PhysicsWorld> world;
  int32_t largest = 0;
  size_t partCount = 0;
};

World& world() {
  static World w;
  return w;
}

void BM_LoadLinkAndClearTheLargestLevel(benchmark::State& state) {
  World& w = world();
  // Disabled, the closing frame of the load does nothing: load and link only.
  w.world->disable();
  for (auto _ : state) {
    w.world->loadLevel("level", w.largest, false);
    w.world->clearLevel();
  }
  w.world->enable();
  state.counters["slot"] = w.largest;
  state.counters["parts"] = double(w.partCount);
}
BENCHMARK(BM_LoadLinkAndClearTheLargestLevel)->Unit(benchmark::kMicrosecond);

void BM_OneFrameOfTheLargestLevel(benchmark::State& state) {
  World& w = world();
  w.world->enable();
  w.world->loadLevel("level", w.largest, false);
  for (auto _ : state) w.world->update();
  w.world->clearLevel();
  state.counters["slot"] = w.largest;
}
BENCHMARK(BM_OneFrameOfTheLargestLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
