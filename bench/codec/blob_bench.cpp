// Decoding a stored data blob of about 100 KB (compressed), shaped like a
// level's part list: the load-time cost of one built-in data item.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "codec/amf3.h"
#include "codec/json.h"
#include "codec/stored_record.h"
#include "codec/zlib.h"

namespace {

using codec::Value;

// Level-like data with varied numbers, so it compresses like real data.
Value levelTree(size_t targetBlobBytes) {
  // A fixed seed gives the same tree on each run, so blob sizes and timings can be compared
  // between runs.
  uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // Dropping 11 of the 64 bits leaves 53, which a double holds exactly; scaling by 2^-53 then
    // gives a value from 0 up to but not including 1.
    return static_cast<double>(seed >> 11) * 0x1.0p-53;
  };
  Value parts = Value::array();
  // The loop grows only parts, while its exit test measures root. This works only if root sees the
  // later pushes; a root holding its own copy would stay empty and the loop would not end.
  Value root = Value::object({{"partList", parts}});
  for (int i = 0;; ++i) {
    Value px = Value::array(), py = Value::array();
    for (int k = 0; k < 8; ++k) {
      px.push(next() * 640);
      py.push(next() * 480);
    }
    // The remainders vary the records: i = 7 gives a PartPoly with UID U7, MID M0 and layerNum 1,
    // while i = 0, 5, 10 and so on are joints. Only record 0 is static. Braced lists are evaluated
    // left to right, so the next() calls keep a fixed order.
    parts.push(Value::object({{"type", i % 5 ? "PartPoly" : "PartJoint"},
                              {"UID", "U" + std::to_string(i)},
                              {"MID", "M" + std::to_string(i % 7)},
                              {"layerNum", i % 3},
                              {"depth", i},
                              {"currentX", next() * 640},
                              {"currentY", next() * 480},
                              {"PX", px},
                              {"PY", py},
                              {"saveData", Value::object({{"isStatic", i == 0}, {"material", "MorvanePart1"},
                                                          {"rotation", next() * 360}})}}));
    // Measuring the size means encoding the whole tree, so it is done once per 64 records. The
    // record count is therefore a multiple of 64, and the blob can overshoot the target by part of
    // a batch.
    if (i % 64 == 63 && codec::encodeBlob(root).size() >= targetBlobBytes) break;
  }
  return root;
}

const codec::Bytes& blob() {
  // Built on the first call and shared by the benchmarks below, which fetch it before their timed
  // loops so that its cost stays out of the figures.
  static codec::Bytes b = codec::encodeBlob(levelTree(100 * 1024));
  return b;
}

void BM_DecodeBlob100KB(benchmark::State& state) {
  const codec::Bytes& b = blob();
  for (auto _ : state) {
    Value v = codec::decodeBlob(b);
    benchmark::DoNotOptimize(v);
  }
  // Throughput is counted in compressed bytes, not in the larger data they expand to.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
  state.counters["blob_bytes"] = static_cast<double>(b.size());
}
BENCHMARK(BM_DecodeBlob100KB)->Unit(benchmark::kMillisecond);

void BM_Uncompress100KB(benchmark::State& state) {
  const codec::Bytes& b = blob();
  for (auto _ : state) benchmark::DoNotOptimize(codec::zlibUncompress(b));
  // One more run after the loop, untimed, just to learn the expanded size.
  state.counters["amf3_bytes"] = static_cast<double>(codec::zlibUncompress(b).size());
}
BENCHMARK(BM_Uncompress100KB)->Unit(benchmark::kMillisecond);

void BM_ReadAmf3Of100KBBlob(benchmark::State& state) {
  // Uncompressing happens once before the loop, which leaves only the AMF3 reading in the timing.
  codec::Bytes plain = codec::zlibUncompress(blob());
  for (auto _ : state) benchmark::DoNotOptimize(codec::decodeAmf3(plain));
}
BENCHMARK(BM_ReadAmf3Of100KBBlob)->Unit(benchmark::kMillisecond);

void BM_EncodeBlob(benchmark::State& state) {
  // The tree to encode comes from decoding the blob, so the encoder is timed on a decoded tree.
  Value tree = codec::decodeBlob(blob());
  for (auto _ : state) benchmark::DoNotOptimize(codec::encodeBlob(tree));
}
BENCHMARK(BM_EncodeBlob)->Unit(benchmark::kMillisecond);

void BM_ParseJsonOfSameTree(benchmark::State& state) {
  std::string text = codec::writeJson(codec::decodeBlob(blob()));
  for (auto _ : state) benchmark::DoNotOptimize(codec::parseJson(text));
  state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseJsonOfSameTree)->Unit(benchmark::kMillisecond);

}  // namespace

// Reading a stored record of many fields: the cost of opening a progress
// record that someone filled with 100,001 fields; it grows with the field
// count, never with its square.
void BM_ReadManyFieldRecord(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  codec::StoredRecord rec("MorvanisSave", "/");
  rec.set("jsonString", "{}");
  // Starts at 1 because jsonString already counts as one field: 100001 gives jsonString plus
  // field1 to field100000, and 1 gives jsonString alone.
  for (int i = 1; i < fields; ++i) rec.set("field" + std::to_string(i), i);
  const codec::Bytes bytes = rec.serialize();
  for (auto _ : state) {
    // A fresh record per iteration keeps fields from an earlier pass out of the next; making and
    // destroying it is part of the measured time.
    codec::StoredRecord back("MorvanisSave", "/");
    back.deserialize(bytes);
    benchmark::DoNotOptimize(back);
  }
  state.counters["record_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadManyFieldRecord)->Arg(1)->Arg(100001)->Unit(benchmark::kMillisecond);
