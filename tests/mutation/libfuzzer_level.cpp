// libFuzzer entry point for the level records through the loader and the
// physics world: the first byte picks the record (level parts, world
// objects, start poses, materials) and the slot, the rest is the record's
// AMF3 bytes. Built only with -DMORVANIS_LIBFUZZER=ON and clang; the seeded
// test in level_mutation_test.cpp covers the same road in every build.
//   build-fuzz/tests/mutation/fuzz_level -max_total_time=60 corpus-dir
#include <cstddef>
#include <cstdint>
#include <memory>

#include "codec/zlib.h"
#include "runtime/error.h"
#include "store/StartPoses.h"
#include "world/VektPartBody.h"
#include "world/builtin_world.h"

namespace {

struct Fixture {
  BuiltInWorld run;
  std::shared_ptr<NestedDataPool> poses = std::make_shared<NestedDataPool>();
  codec::Bytes worldAmf3 = amf3(run.gsf->getWorldPartList(0)->getByteArray());
  codec::Bytes materialAmf3 = amf3(run.gsf->getMaterialListSave()->getByteArray());
  static codec::Bytes amf3(codec::Bytes blob) {
    codec::zlibUncompressInPlace(blob);
    return blob;
  }
};

Fixture& fixture() {
  static Fixture* f = new Fixture;  // lives for the whole fuzzing run
  return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Fixture& f = fixture();
  const int kind = data[0] & 3;
  const int slot = (data[0] >> 2) % 64;
  const codec::ByteView record(data + 1, size - 1);
  const codec::Bytes intactLevel = Fixture::amf3(f.run.gsf->getLevelPartList(slot)->getByteArray());
  NestedDataPool* pool = kind == 0   ? f.run.gsf->getLevelPartList(slot).get()
                         : kind == 1 ? f.run.gsf->getWorldPartList(0).get()
                         : kind == 2 ? f.poses.get()
                                     : f.run.gsf->getMaterialListSave().get();
  try {
    pool->loadUncompressedByteArray(record);
  } catch (const rt::Error&) {
    return 0;  // refused, and the pool keeps its record
  }
  if (kind == 2) {
    (void)hasStartPoses(*pool);
    for (const char* uid : {"", "body1", "1"}) (void)findStartPose(*pool, uid);
    return 0;
  }
  if (kind == 3) f.run.gsf->addMaterials();
  f.run.world->loadLevel("level", slot);
  f.run.world->update();
  f.run.world->clearLevel();
  // Put the intact record back for the next input.
  if (kind == 0) f.run.gsf->getLevelPartList(slot)->loadUncompressedByteArray(intactLevel);
  if (kind == 1) f.run.gsf->getWorldPartList(0)->loadUncompressedByteArray(f.worldAmf3);
  if (kind == 3) {
    f.run.gsf->getMaterialListSave()->loadUncompressedByteArray(f.materialAmf3);
    f.run.gsf->addMaterials();
  }
  return 0;
}
