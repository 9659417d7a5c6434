// Loading the built-in data: every poll of the loader until it reports 1,
// and decoding one level file into a part list.
#include <benchmark/benchmark.h>

#include "codec/zlib.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/GameSaveFile.h"
#include "store/NestedPartList.h"

namespace {

void silenceTrace() {
  rt::setTraceSink([](std::string_view) {});
}

void BM_LoadEveryBuiltInFile(benchmark::State& state) {
  silenceTrace();
  for (auto _ : state) {
    state.PauseTiming();
    EmbedTable table = EmbedFiles::table();  // loading consumes the buffers
    state.ResumeTiming();
    GameSaveFile gsf(GameSaveFile::Setup{&table, {}});
    int polls = 0;
    while (gsf.updateLoading() < 1 && !gsf.isLoadingFailed()) ++polls;
    benchmark::DoNotOptimize(polls);
  }
}
BENCHMARK(BM_LoadEveryBuiltInFile)->Unit(benchmark::kMillisecond);

void BM_DecodeOneLevelFile(benchmark::State& state) {
  const codec::Bytes blob = *EmbedFiles::table().getMember("Embed_Level1Parts_Data");
  NestedPartList pool;
  for (auto _ : state) {
    codec::Bytes buffer = blob;
    pool.loadByteArray(buffer);
    benchmark::DoNotOptimize(pool.getRoot());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * blob.size()));
}
BENCHMARK(BM_DecodeOneLevelFile)->Unit(benchmark::kMicrosecond);

}  // namespace
