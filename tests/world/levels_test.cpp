// Every built-in level's bodies and pivots, built from the store's records
// through the body and joint parts in the loader's order, and stepped with
// no input as the puzzle runs its space: everything stays finite, joined and
// at rest.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "level_parts.h"
#include "physics/space.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/GameSaveFile.h"
#include "store/test_util.h"

namespace {

constexpr double kDt = 1.0 / 60;
constexpr int kFrames = 600;

class BuiltInLevels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    storage = new MemoryStorage();
    table = new EmbedTable(EmbedFiles::table());  // loading consumes the buffers
    gsf = new GameSaveFile(GameSaveFile::Setup{table, [] { return int64_t{0}; }});
    while (gsf->updateLoading() < 1) ASSERT_FALSE(gsf->isLoadingFailed()) << gsf->getLoadingError();
  }
  static void TearDownTestSuite() {
    delete gsf;
    delete table;
    delete storage;
  }
  static MemoryStorage* storage;
  static EmbedTable* table;
  static GameSaveFile* gsf;
};
MemoryStorage* BuiltInLevels::storage = nullptr;
EmbedTable* BuiltInLevels::table = nullptr;
GameSaveFile* BuiltInLevels::gsf = nullptr;

bool finite(rt::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

TEST_F(BuiltInLevels, BodiesAndPivotsStayJoinedAndAtRest) {
  for (int slot = 0; slot < 64; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    rt::TraceCapture trace;
    phys::Space space;
    // As the puzzle runs its space.
    space.setGravity({0, 0});
    space.setVelocityIterations(75);
    space.setPositionIterations(75);
    levelparts::Level level = levelparts::build(*gsf, slot, space);
    ASSERT_GE(level.bodies.size(), 3u);  // the template and at least two parts
    ASSERT_FALSE(level.joints.empty());
    for (const auto& line : trace.lines()) ADD_FAILURE() << line;

    struct Start {
      rt::Point at;
      double angle;
    };
    std::map<const VektPartBody*, Start> start;
    for (const auto& body : level.bodies) {
      ASSERT_EQ(body->getBody()->space(), &space) << body->getUniqueID();
      start[body.get()] = {body->getBody()->position(), body->getBody()->rotation()};
    }
    for (const auto& joint : level.joints) {
      ASSERT_TRUE(joint->getConstraint()) << joint->getUniqueID();
      ASSERT_EQ(joint->getConstraint()->space(), &space) << joint->getUniqueID();
      ASSERT_TRUE(joint->vektBody1 && joint->vektBody2) << joint->getUniqueID();
    }

    double worstGap = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      space.step(kDt);
      for (const auto& body : level.bodies)
        if (body->doesNeedUpdate()) body->update();
      for (const auto& joint : level.joints) {
        const auto& j = *joint->getConstraint();
        const double gap = (j.bodyA()->localToWorld(j.anchorA()) - j.bodyB()->localToWorld(j.anchorB())).length();
        worstGap = std::max(worstGap, std::isfinite(gap) ? gap : 1e9);
      }
    }
    EXPECT_LT(worstGap, 1);
    for (const auto& body : level.bodies) {
      const phys::Body& b = *body->getBody();
      ASSERT_TRUE(finite(b.position()) && std::isfinite(b.rotation())) << body->getUniqueID();
      EXPECT_LT((b.position() - start[body.get()].at).length(), 0.5) << body->getUniqueID();
      EXPECT_LT(std::fabs(b.rotation() - start[body.get()].angle), 0.01) << body->getUniqueID();
      EXPECT_LT(b.velocity().length(), 0.01) << body->getUniqueID();
      EXPECT_LT(std::fabs(b.angularVelocity()), 0.001) << body->getUniqueID();
    }
    levelparts::tearDown(level);
    EXPECT_TRUE(space.joints().empty());
    EXPECT_EQ(space.bodies().size(), 1u);  // the world body alone
  }
}

}  // namespace
