// Seeded mutation of the built-in level records through the loader: part
// lists, world objects, start poses and materials, damaged and handed to
// the store's readers and the physics world as the game hands them over.
// No input may crash, hang or leak; an input that cannot be read is refused
// with a clear error and leaves the record as it was; and after each damaged
// input the intact levels still load as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "level_mutator.h"
#include "runtime/error.h"
#include "store/StartPoses.h"
#include "world/VektPartBody.h"
#include "world/builtin_world.h"

namespace {

enum class Record { levelParts, worldObjects, startPoses, materials };
const char* const kRecordNames[] = {"level parts", "world objects", "start poses", "materials"};
std::string testName(Record r) {
  const char* const names[] = {"LevelParts", "WorldObjects", "StartPoses", "Materials"};
  return names[static_cast<int>(r)];
}

// Ends the run when one input takes longer than the limit, naming it: an
// input that hangs shows as itself, not as the whole test's time-out. The
// limit is far above what any input takes; it tells a hang, not a speed.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void start(std::string input) {
    std::lock_guard<std::mutex> lock(mutex_);
    input_ = std::move(input);
    since_ = std::chrono::steady_clock::now();
    armed_ = true;
  }
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      wake_.wait_for(lock, std::chrono::seconds(1));
      if (armed_ && std::chrono::steady_clock::now() - since_ > limit_) {
        std::fprintf(stderr, "%s ran longer than %lld s: it hangs\n", input_.c_str(),
                     static_cast<long long>(limit_.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
      }
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string input_;
  std::chrono::steady_clock::time_point since_;
  bool armed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// The built-in world, the intact blob of every record, and each level's
// body count when loaded intact.
// One run of the test: a record kind, a share of its inputs and a seed.
struct Shard {
  Record record;
  int inputs;
  int index;
};

class LevelMutation : public ::testing::TestWithParam<Shard> {
 protected:
  static constexpr int kSlots = 64;

  void SetUp() override {
    for (int slot = 0; slot < kSlots; ++slot) {
      levelBlobs.push_back(run.gsf->getLevelPartList(slot)->getByteArray());
      const std::string member = "Embed_Level" + std::to_string(slot) + "Init_Data";
      codec::Bytes* init = initTable.getMember(member);
      ASSERT_TRUE(init) << member;
      initBlobs.push_back(*init);
      auto pool = std::make_shared<NestedDataPool>();
      codec::Bytes copy = *init;
      pool->loadByteArray(copy);
      startPoses.push_back(pool);
    }
    worldBlob = run.gsf->getWorldPartList(0)->getByteArray();
    materialBlob = run.gsf->getMaterialListSave()->getByteArray();
    for (const auto* list : {&levelBlobs, &initBlobs})
      for (const auto& blob : *list) (list == &levelBlobs ? levelAmf3 : initAmf3).push_back(amf3Of(blob));
    worldAmf3 = amf3Of(worldBlob);
    materialAmf3 = amf3Of(materialBlob);
    for (int slot : {0, 1, 17, 40, 63}) bodies[slot] = intactBodies(slot);
  }

  static codec::Bytes amf3Of(const codec::Bytes& blob) {
    codec::Bytes bytes = blob;
    codec::zlibUncompressInPlace(bytes);
    return bytes;
  }

  int intactBodies(int slot) {
    run.world->loadLevel("level", slot);
    const int count = static_cast<int>(run.world->getVektPartList().getBList().size());
    run.world->clearLevel();
    return count;
  }

  // The uids a level's start poses are looked up by.
  std::vector<std::string> uidsOf(int slot) {
    run.world->loadLevel("level", slot);
    std::vector<std::string> uids;
    for (const auto& body : run.world->getVektPartList().getBList()) uids.push_back(body->getUniqueID());
    run.world->clearLevel();
    return uids;
  }

  // Reads an input into a pool as the loader does. One that cannot be read
  // is refused with a message and leaves the pool's tree in place.
  bool load(NestedDataPool& pool, const mutation::Damaged& input) {
    const codec::Value before = pool.getRoot();
    codec::Bytes bytes = input.bytes;
    try {
      if (input.compressed)
        pool.loadByteArray(bytes);
      else
        pool.loadUncompressedByteArray(bytes);
      return true;
    } catch (const rt::Error& e) {
      EXPECT_NE(std::string(e.what()), "");
      EXPECT_TRUE(pool.getRoot().sameObject(before)) << "a refused record replaced what was stored";
      ++refused;
      return false;
    }
  }
  void restore(NestedDataPool& pool, const codec::Bytes& amf3) {
    pool.loadUncompressedByteArray(amf3);
  }

  // The level built into the world, run for two frames and cleared; for one
  // decoded input in kBuildEvery (building costs far more than reading).
  void play(int slot) {
    if (++decoded % kBuildEvery != 0) return;
    run.world->loadLevel("level", slot);
    run.world->update();
    run.world->update();
    run.world->clearLevel();
  }

  void damageOne(Record record, int slot, mutation::Rng& rng) {
    switch (record) {
      case Record::levelParts: {
        auto pool = run.gsf->getLevelPartList(slot);
        if (load(*pool, mutation::damaged(levelBlobs[slot], levelAmf3[slot], rng))) play(slot);
        restore(*pool, levelAmf3[slot]);
        break;
      }
      case Record::worldObjects: {
        auto pool = run.gsf->getWorldPartList(0);
        if (load(*pool, mutation::damaged(worldBlob, worldAmf3, rng))) play(slot);
        restore(*pool, worldAmf3);
        break;
      }
      case Record::startPoses: {
        NestedDataPool& pool = *startPoses[slot];
        if (load(pool, mutation::damaged(initBlobs[slot], initAmf3[slot], rng))) {
          if (uids[slot].empty()) uids[slot] = uidsOf(slot);
          for (const auto& uid : uids[slot]) {
            const auto pose = findStartPose(pool, uid);
            if (pose) {
              EXPECT_TRUE(std::isfinite(pose->x) && std::isfinite(pose->y) && std::isfinite(pose->r));
            }
          }
          hasStartPoses(pool);
        }
        restore(pool, initAmf3[slot]);
        break;
      }
      case Record::materials: {
        auto pool = run.gsf->getMaterialListSave();
        if (load(*pool, mutation::damaged(materialBlob, materialAmf3, rng))) {
          run.gsf->addMaterials();
          play(slot);
        }
        restore(*pool, materialAmf3);
        run.gsf->addMaterials();
        break;
      }
    }
  }

  BuiltInWorld run;
  EmbedTable initTable = EmbedLevelCompletionData::table();
  std::vector<codec::Bytes> levelBlobs, initBlobs, levelAmf3, initAmf3;
  std::vector<std::shared_ptr<NestedDataPool>> startPoses;
  std::map<int, std::vector<std::string>> uids;
  codec::Bytes worldBlob, materialBlob, worldAmf3, materialAmf3;
  std::map<int, int> bodies;
  int refused = 0;
  int decoded = 0;
  static constexpr int kBuildEvery = 8;
};

// 100,000 inputs in all natively, in shards that CTest runs side by side;
// a tenth of them under the sanitizers. A damaged world-object record costs
// the most to read (it holds every world object), so it gets the fewest.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kShare = 10;
constexpr std::chrono::seconds kInputLimit{300};
#else
constexpr int kShare = 1;
constexpr std::chrono::seconds kInputLimit{60};
#endif
constexpr int kCheckEvery = 500;

TEST_P(LevelMutation, DamagedRecordsAreRefusedOrSkippedAndTheIntactLevelsStillLoad) {
  const Shard shard = GetParam();
  const int inputs = shard.inputs / kShare;
  mutation::Rng rng{0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(shard.record) * 16 + shard.index + 1) * 0xBF58476D1CE4E5B9ull};
  int traced = 0;
  Watchdog watchdog(kInputLimit);
  for (int i = 0; i < inputs; ++i) {
    const int slot = static_cast<int>(rng.below(kSlots));
    const uint64_t seed = rng.s;
    run.trace.clear();
    watchdog.start(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(": input ") +
                   std::to_string(i) + " (slot " + std::to_string(slot) + ", generator at " + std::to_string(seed) + ")");
    damageOne(shard.record, slot, rng);
    watchdog.stop();
    if (HasFailure()) FAIL() << "input " << i << " (slot " << slot << ", generator at " << seed << ")";
    if (!run.trace.lines().empty()) ++traced;
    // The rest of the game: the intact levels load as they did.
    if (i % kCheckEvery == kCheckEvery - 1 || i == inputs - 1) {
      for (const auto& [s, count] : bodies) ASSERT_EQ(intactBodies(s), count) << "slot " << s << " after input " << i;
    }
  }
  std::printf("%s: %d inputs, %d refused by the reader, %d traced by the loader\n",
              kRecordNames[static_cast<int>(shard.record)], inputs, refused, traced);
  EXPECT_GT(refused + traced, 0);
}

std::vector<Shard> shards() {
  std::vector<Shard> out;
  auto add = [&](Record record, int count, int inputs) {
    for (int i = 0; i < count; ++i) out.push_back({record, inputs, i});
  };
  add(Record::levelParts, 7, 6000);
  add(Record::startPoses, 2, 20000);
  add(Record::materials, 2, 8850);
  add(Record::worldObjects, 1, 300);
  return out;
}

INSTANTIATE_TEST_SUITE_P(BuiltInContent, LevelMutation, ::testing::ValuesIn(shards()),
                         [](const ::testing::TestParamInfo<Shard>& info) {
                           return testName(info.param.record) + std::to_string(info.param.index + 1);
                         });

}  // namespace
