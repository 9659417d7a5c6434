// Every built-in level slot through the real world: load, link, frames,
// clear, with no warning, and again and again without leaving anything
// behind in the space or alive in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Global.h"
#include "physics/body.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/GameSaveFile.h"
#include "store/test_util.h"
#include "world/PhysicsWorld.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"

namespace {

class BuiltInSlots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Global::resetForTests();
    storage = new MemoryStorage();
    table = new EmbedTable(EmbedFiles::table());  // loading consumes the buffers
    gsf = std::make_shared<GameSaveFile>(GameSaveFile::Setup{table, [] { return int64_t{0}; }});
    while (gsf->updateLoading() < 1) ASSERT_FALSE(gsf->isLoadingFailed()) << gsf->getLoadingError();
  }
  static void TearDownTestSuite() {
    gsf.reset();
    delete table;
    delete storage;
  }
  void SetUp() override {
    stage = rt::Stage::create(640, 480);
    container = rt::Sprite::create();
    stage->addChild(container);
    world = std::make_unique<PhysicsWorld>(container, gsf);
    world->enable();
  }

  // Trace lines that report a problem.
  std::vector<std::string> complaints() const {
    std::vector<std::string> out;
    for (const auto& line : trace.lines())
      if (line.find("Warning") != std::string::npos || line.find("rror") != std::string::npos || line == "lolwut")
        out.push_back(line);
    return out;
  }

  static MemoryStorage* storage;
  static EmbedTable* table;
  static std::shared_ptr<GameSaveFile> gsf;
  rt::TraceCapture trace;
  std::shared_ptr<rt::Stage> stage;
  std::shared_ptr<rt::Sprite> container;
  std::unique_ptr<PhysicsWorld> world;
};
MemoryStorage* BuiltInSlots::storage = nullptr;
EmbedTable* BuiltInSlots::table = nullptr;
std::shared_ptr<GameSaveFile> BuiltInSlots::gsf;

TEST_F(BuiltInSlots, EveryLevelLoadsLinksStepsAndClearsWithoutAComplaint) {
  phys::Space& space = world->getSpace();
  VektPartList& parts = world->getVektPartList();
  for (int32_t slot = 0; slot < 64; ++slot) {
    trace.clear();
    world->loadLevel("level", slot, false);
    ASSERT_FALSE(parts.getBList().empty()) << "slot " << slot;
    EXPECT_TRUE(parts.getLoadList().empty()) << "slot " << slot;
    for (const auto& body : parts.getBList()) EXPECT_EQ(body->getBody()->space(), &space) << "slot " << slot;
    for (const auto& joint : parts.getCList()) EXPECT_TRUE(joint->isAlive()) << "slot " << slot;
    for (int frame = 0; frame < 30; ++frame) world->update();
    world->clearLevel();
    EXPECT_EQ(complaints(), std::vector<std::string>{}) << "slot " << slot;
    // Only the world body and the drag joint stay in the space.
    EXPECT_EQ(space.bodies().size(), 1u) << "slot " << slot;
    EXPECT_EQ(space.joints().size(), 1u) << "slot " << slot;
  }
}

// A hundred rounds over every slot, an eighth of the slots a case so that
// a sanitizer build runs them side by side.
class BuiltInSlotsRepeated : public BuiltInSlots, public ::testing::WithParamInterface<int32_t> {};
constexpr int32_t kSlotsPerCase = 8;

TEST_P(BuiltInSlotsRepeated, LoadingAndClearingEachSlotAHundredTimesLeavesNothingBehind) {
  world->loadLevel("level", 0, false);
  std::weak_ptr<VektPartBody> firstBody = world->getVektPartList().getBList().front();
  std::weak_ptr<phys::Body> firstEngineBody = firstBody.lock()->getBody();
  world->clearLevel();
  for (int round = 0; round < 100; ++round) {
    for (int32_t slot = GetParam(); slot < GetParam() + kSlotsPerCase; ++slot) {
      world->loadLevel("level", slot, false);
      world->clearLevel();
    }
  }
  EXPECT_TRUE(firstBody.expired());
  EXPECT_TRUE(firstEngineBody.expired());
  EXPECT_EQ(world->getSpace().bodies().size(), 1u);
  EXPECT_EQ(complaints(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Slots, BuiltInSlotsRepeated, ::testing::Range(0, 64, kSlotsPerCase),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return "From" + std::to_string(info.param) + "To" +
                                  std::to_string(info.param + kSlotsPerCase - 1);
                         });

// Level 0's parts with its first record copied 20,000 times, as one shared
// record (47 KB as a blob): refused whole, and the built-in levels still load.
TEST_F(BuiltInSlots, ALevelWithARecordRepeatedByTheThousandIsRefused) {
  auto pool = gsf->getLevelPartList(0);
  codec::Bytes intact = pool->getByteArray();
  codec::Value list = pool->getRoot().get("partList");
  const codec::Value first = list.get(0);
  for (int i = 0; i < 20000; ++i) list.push(first);
  world->loadLevel("level", 0, false);
  EXPECT_TRUE(world->getVektPartList().getBList().empty());
  EXPECT_TRUE(world->getVektPartList().getGLList().empty());
  EXPECT_EQ(complaints(), std::vector<std::string>{"Warning: the level record holds more than 500 parts, past what a "
                                                   "level may hold. Loading no parts."});
  world->clearLevel();

  pool->loadByteArray(intact);
  trace.clear();
  for (int32_t slot = 0; slot < 64; ++slot) {
    world->loadLevel("level", slot, false);
    EXPECT_FALSE(world->getVektPartList().getBList().empty()) << "slot " << slot;
    world->clearLevel();
  }
  EXPECT_EQ(complaints(), std::vector<std::string>{});
}

}  // namespace
