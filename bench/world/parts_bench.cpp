// Building every body and joint of the largest built-in level: the part
// list reads the level's records into body and joint parts (shapes,
// re-centring), links them (materials, joint anchors, the template's
// placement) and puts them into the space. Target: under 1 ms.
#include <benchmark/benchmark.h>

#include "builtin_world.h"
#include "world/VektPartList.h"

namespace {

// The slot with the most records.
int largestSlot(GameSaveFile& gsf) {
  int slot = 0;
  int32_t most = -1;
  for (int32_t i = 0; i < 64; ++i) {
    auto list = gsf.getLevelPartList(i);
    list->gotoPartList();
    if (list->getPartCount() > most) {
      most = list->getPartCount();
      slot = i;
    }
  }
  return slot;
}

void BM_BuildLargestLevelsBodiesAndJoints(benchmark::State& state) {
  BuiltInWorld host;
  rt::setTraceSink([](std::string_view) {});
  PhysicsWorld& world = *host.world;
  const int slot = largestSlot(*host.gsf);
  // A first load fills the material mirror; every load after it is the same.
  world.loadLevel("level", slot);
  world.clearLevel();
  VektPartList& parts = world.getVektPartList();
  parts.setObjects(host.gsf->getLevelPartList(slot), host.gsf->getWorldPartList(0), &world.getMaterialMirror(),
                   host.gsf->getGraphicAssetListObject(), host.gsf->getTextureAssetListObject(),
                   &world.getLayerLinks());
  size_t count = 0;
  for (auto _ : state) {
    parts.loadParts();
    parts.addToSpace(&world.getSpace());
    state.PauseTiming();
    count = parts.getBList().size() + parts.getCList().size();
    parts.destroy();
    state.ResumeTiming();
  }
  state.counters["slot"] = slot;
  state.counters["parts"] = double(count);
}
BENCHMARK(BM_BuildLargestLevelsBodiesAndJoints)->Unit(benchmark::kMicrosecond);

}  // namespace
