// Building every body and joint of the largest built-in level through the
// body and joint parts: reading the records, shapes, re-centring, materials,
// joint links and joining the space (target: under 1 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "level_parts.h"
#include "physics/space.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/GameSaveFile.h"

namespace {

struct Store {
  Store() : table(EmbedFiles::table()), gsf(GameSaveFile::Setup{&table, [] { return int64_t{0}; }}) {
    rt::setTraceSink([](std::string_view) {});
    while (gsf.updateLoading() < 1 && !gsf.isLoadingFailed()) {
    }
    // The slot with the most records.
    int32_t most = -1;
    for (int32_t i = 0; i < 64; ++i) {
      auto list = gsf.getLevelPartList(i);
      list->gotoPartList();
      if (list->getPartCount() > most) {
        most = list->getPartCount();
        largest = i;
      }
    }
  }
  EmbedTable table;  // loading consumes the buffers
  GameSaveFile gsf;
  int largest = 0;
};

Store& store() {
  static Store s;
  return s;
}

void BM_BuildLargestLevelsBodiesAndJoints(benchmark::State& state) {
  Store& s = store();
  const levelparts::Materials materials(*s.gsf.getMaterialList());
  phys::Space space;
  size_t parts = 0;
  for (auto _ : state) {
    levelparts::Level level = levelparts::build(s.gsf, s.largest, space, &materials);
    state.PauseTiming();
    parts = level.bodies.size() + level.joints.size();
    levelparts::tearDown(level);
    state.ResumeTiming();
  }
  state.counters["slot"] = s.largest;
  state.counters["parts"] = double(parts);
}
BENCHMARK(BM_BuildLargestLevelsBodiesAndJoints)->Unit(benchmark::kMicrosecond);

}  // namespace
