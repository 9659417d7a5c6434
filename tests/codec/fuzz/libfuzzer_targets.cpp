// libFuzzer entry points for the readers of outside bytes, one program per
// reader (chosen by MORVANIS_FUZZ_TARGET). Built only with
// -DMORVANIS_LIBFUZZER=ON and clang; the seeded test in fuzz_test.cpp covers
// the same readers in every ordinary build.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "codec/amf3.h"
#include "codec/json.h"
#include "codec/stored_record.h"
#include "codec/zlib.h"
#include "fuzz/repair.h"
#include "runtime/error.h"

// Targets 5 and 6 are the blob and the stored record with their checksums
// repaired after mutation, so the fuzzer reaches what lies behind them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if MORVANIS_FUZZ_TARGET >= 5
  std::vector<uint8_t> fixed(data, data + size);
#if MORVANIS_FUZZ_TARGET == 5
  fuzzrepair::repairBlob(fixed);
#else
  fuzzrepair::repairStoredRecord(fixed);
#endif
  codec::ByteView in(fixed.data(), fixed.size());
#else
  codec::ByteView in(data, size);
#endif
  try {
#if MORVANIS_FUZZ_TARGET == 1
    codec::Value v = codec::decodeAmf3(in);
    codec::Value again = codec::decodeAmf3(codec::encodeAmf3(v));
    if (!codec::deepEquals(v, again)) __builtin_trap();
    codec::clearTree(v);
    codec::clearTree(again);
#elif MORVANIS_FUZZ_TARGET == 2 || MORVANIS_FUZZ_TARGET == 5
    codec::clearTree(codec::decodeBlob(in));
#elif MORVANIS_FUZZ_TARGET == 3
    codec::Value v = codec::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!codec::deepEquals(v, codec::parseJson(codec::writeJson(v)))) __builtin_trap();
#else
    codec::StoredRecord record("fuzz", "/");
    record.deserialize(in);
    for (const auto& name : record.fieldNames()) codec::clearTree(record.get(name));
#endif
  } catch (const rt::Error&) {
  }
  return 0;
}
