// Spawned world objects and the emitter, on small levels built from part
// records and stepped through the part list in the world's frame order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/AF.h"
#include "physics/body.h"
#include "runtime/error.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"
#include "world/VektPartGroupLink.h"
#include "world/defaults.h"
#include "world/parts/VektPartEmitter.h"
#include "world_parts/behaviour_level.h"
#include "world_parts/level_records.h"

namespace {

using namespace levelrecords;
constexpr double kPi = std::numbers::pi;

std::vector<Value> sparkAndPair() {
  return {worldtest::worldObject("spark", {circle("P", 0, 0, 2), graphicOn("PG", "P", "anim")}),
          worldtest::worldObject("pair", {circle("A", 0, 0, 2), circle("B", 30, 0, 2)})};
}

struct Level : EmitterWorld {
  explicit Level(std::vector<Value> parts) : EmitterWorld(std::move(parts), sparkAndPair()) {}
  VektPartList& list() { return parts(); }
  phys::Space& space() { return world->getSpace(); }
};

// The emitter's body at (100, 100) and the emitter.
std::vector<Value> emitterLevel(Value settings, const char* bodyType = "KINEMATIC") {
  return {circle("E", 100, 100, 5, bodyType), emitterRecord(std::move(settings))};
}

}  // namespace

TEST(SpawnedBatch, LoadingAMissingWorldObjectFailsAndLoadsNothing) {
  Level w({});
  try {
    w.list().loadWorldObject("nothing", 0, 0, 0);
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_STREQ(e.what(), "error: world object is not found: nothing");
  }
  EXPECT_TRUE(w.list().getLoadList().empty());
}

TEST(SpawnedBatch, SpawnedRetiredReusedAtANewPoseAndDestroyed) {
  Level w({});
  w.list().loadWorldObject("pair", 10.7, -3.2, 90, 2);
  auto batch = w.list().getLoadListCopy();
  ASSERT_EQ(batch->BList.size(), 2u);
  ASSERT_EQ(batch->GLList.size(), 1u);
  EXPECT_EQ(batch->GLList[0]->getInitX(), 10);
  EXPECT_EQ(batch->GLList[0]->getInitY(), -3);
  EXPECT_EQ(batch->GLList[0]->getLayer(), 2);
  w.list().addToSpace(&w.space());
  EXPECT_TRUE(w.list().getLoadList().empty());
  EXPECT_EQ(batch->BList.size(), 2u);
  const auto a = batch->BList[0]->getBody();
  const auto b = batch->BList[1]->getBody();
  EXPECT_NEAR(a->position().x, 10.7, 1e-9);
  EXPECT_NEAR(a->position().y, -3.2, 1e-9);
  EXPECT_NEAR(b->position().x, 10.7, 1e-9);
  EXPECT_NEAR(b->position().y, 26.8, 1e-9);
  EXPECT_EQ(a->space(), &w.space());

  // Retired: out of the space and the main lists, alive.
  a->setVelocity({50, 0});
  w.frame();
  w.list().setDictionarySpace(*batch, nullptr);
  w.list().removeDictionaryPartsFromMainLists(*batch);
  EXPECT_EQ(a->space(), nullptr);
  EXPECT_TRUE(w.list().getBList().empty());
  EXPECT_TRUE(batch->BList[0]->isAlive());

  // Reused at (200, 100) turned by 180 degrees.
  w.list().resetPosition(batch->BList, batch->GList);
  w.list().applyCustomModify(batch->BList, batch->GList, 200, 100, 180);
  w.list().addDictionaryPartsToMainLists(*batch);
  w.list().setDictionarySpace(*batch, &w.space());
  EXPECT_EQ(a->space(), &w.space());
  EXPECT_EQ(w.list().getBList().size(), 2u);
  EXPECT_NEAR(a->position().x, 200, 1e-9);
  EXPECT_NEAR(a->position().y, 100, 1e-9);
  // B stays 30 along the instance's own x axis, now pointing left.
  EXPECT_NEAR(b->position().x, 170, 1e-6);
  EXPECT_NEAR(b->position().y, 100, 1e-6);
  EXPECT_NEAR(std::remainder(a->rotation() - kPi, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(std::remainder(b->rotation() - kPi, 2 * kPi), 0, 1e-9);
  EXPECT_EQ(a->velocity().x, 0);

  w.list().destroyPartsInDictionary(*batch);
  EXPECT_TRUE(w.list().getBList().empty());
  EXPECT_TRUE(w.list().getGLList().empty());
  EXPECT_EQ(a->space(), nullptr);
  EXPECT_EQ(b->space(), nullptr);
}

TEST(VektPartEmitter, FixedRateOver120FramesInEachRemoveMode) {
  struct Case {
    const char* mode;
    size_t live;
    size_t pooled;
  };
  // Half a particle per frame: 60 due over 120 frames. Time-outs of 10
  // updates keep five alive and need one more in the pool; an animation of
  // three frames ends within two or three frames.
  const std::vector<Case> cases = {
      {"", 60, 0}, {"timeOut", 5, 1}, {"animationEnd", 1, 1}, {"oneTime", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Value settings = Value::object({{"ratePerFrame", 0.5}, {"removeMode", c.mode}, {"timeOutValue", 10}});
    Level w(emitterLevel(settings));
    ASSERT_EQ(w.list().getEList().size(), 1u);
    const auto emitter = w.list().getEList()[0];
    for (int i = 1; i < 120; ++i) w.frame();  // the load ran the first
    if (std::string(c.mode) == "oneTime") {
      // One burst in the second frame, and the emitter lives on while it does.
      EXPECT_EQ(emitter->getParticleCount(), 1u);
      EXPECT_TRUE(emitter->isAlive());
      continue;
    }
    EXPECT_EQ(emitter->getParticleCount(), c.live);
    EXPECT_EQ(emitter->getPooledParticleCount(), c.pooled);
    // Every live particle's parts are in the main lists, every pooled one's not.
    EXPECT_EQ(w.list().getBList().size(), 1 + c.live);
  }
}

TEST(VektPartEmitter, PoolIsLastInFirstOut) {
  // Two a frame that end in their first update: A and B go to the pool in
  // that order, the next frame takes B first, then A, and so on.
  Value settings = Value::object({{"ratePerFrame", 2}, {"removeMode", "timeOut"}, {"timeOutValue", 0}});
  Level w(emitterLevel(settings));
  auto& emitter = w.emitter();
  const auto first = emitter.getPooledParticles();
  ASSERT_EQ(first.size(), 2u);
  w.frame();
  EXPECT_EQ(emitter.getPooledParticles(), (std::vector{first[1], first[0]}));
  w.frame();
  EXPECT_EQ(emitter.getPooledParticles(), first);
  EXPECT_EQ(emitter.getParticleCount(), 0u);
  // Pooled parts are out of the main lists, only the emitter's body stays.
  EXPECT_EQ(w.list().getBList().size(), 1u);
  EXPECT_TRUE(w.list().getGList().empty());
}

TEST(VektPartEmitter, TheParticleCapHolds) {
  Value settings = Value::object({{"ratePerFrame", 10}});
  Level w(emitterLevel(settings));
  for (int i = 0; i < 60; ++i) w.frame();
  EXPECT_EQ(w.emitter().getParticleCount(), world::defaults::kMaxParticlesPerEmitter);
  EXPECT_EQ(w.list().getBList().size(), world::defaults::kMaxParticlesPerEmitter + 1);
  int capTraces = 0;
  for (const auto& line : w.trace.lines())
    if (line.find("spawns no more") != std::string::npos) ++capTraces;
  EXPECT_EQ(capTraces, 1);
}

TEST(VektPartEmitter, AMissingWorldObjectIsTracedOnceAndTheLevelGoesOn) {
  Value settings = Value::object({{"ratePerFrame", 1}, {"subtype", "nothing"}});
  Level w(emitterLevel(settings));
  for (int i = 0; i < 10; ++i) EXPECT_NO_THROW(w.frame());
  int missing = 0;
  for (const auto& line : w.trace.lines())
    if (line.find("error: world object is not found: nothing") != std::string::npos) ++missing;
  EXPECT_EQ(missing, 1);
  EXPECT_TRUE(w.emitter().isAlive());
  EXPECT_EQ(w.list().getEList().size(), 1u);
}

TEST(VektPartEmitter, RandomRotationStaysWithinHalfATurnEitherWay) {
  for (double u : {0.0, 0.5, 0.999999}) {
    SCOPED_TRACE(u);
    AF::setRandom([u] { return u; });
    Value settings = Value::object({{"ratePerFrame", 1}, {"particleRotationRandom", true}});
    Level w(emitterLevel(settings));  // spawns in the load's frame
    ASSERT_EQ(w.emitter().getParticleCount(), 1u);
    const double r = w.emitter().getParticles()[0]->getDictionary()->BList[0]->getBody()->rotation();
    EXPECT_NEAR(r, -kPi + 2 * kPi * u, 1e-9);
  }
  AF::setRandom({});
}

TEST(VektPartEmitter, VelocityAndImpulsesOfEachParticle) {
  struct Case {
    const char* name;
    Value settings;
    double rotation;
    rt::Point copied, impulse;
  };
  // The emitter's body is turned a quarter and moves at (5, 0). The random
  // draws are 0.25 for the size and 0.5 for the direction: 2.25 at half a turn.
  const std::vector<Case> cases = {
      {"turned with the body",
       Value::object({{"rotational", true}, {"copyVelocityFromBody", true}, {"impulseValueX", 10}}), kPi / 2, {5, 0},
       {0, 10}},
      {"turned by its own rotation only", Value::object({{"particleRotation", kPi / 2}, {"impulseValueX", 10}}),
       kPi / 2, {0, 0}, {10, 0}},
      {"a random impulse", Value::object({{"randomImpulseValueMin", 2}, {"randomImpulseValueMax", 3}}), 0, {0, 0},
       {-2.25, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int draws = 0;
    AF::setRandom([&draws] { return draws++ % 2 == 0 ? 0.25 : 0.5; });
    Level w(emitterLevel(behaviour::join(Value::object({{"ratePerFrame", 0.5}}), c.settings)));
    const auto& emitterBody = w.list().getBList()[0]->getBody();
    emitterBody->setRotation(kPi / 2);
    emitterBody->setVelocity({5, 0});
    w.frame();  // the first spawn: half a particle a frame
    const auto particle = w.emitter().getParticles().at(0)->getDictionary()->BList.at(0)->getBody();
    const double m = particle->mass();
    EXPECT_NEAR(particle->velocity().x, c.copied.x + c.impulse.x / m, 1e-9);
    EXPECT_NEAR(particle->velocity().y, c.copied.y + c.impulse.y / m, 1e-9);
    EXPECT_NEAR(particle->rotation(), c.rotation, 1e-9);
  }
  AF::setRandom({});
}

TEST(VektPartEmitter, SpawnsOnTheFramesItsRateGivesAndARegularRateStartsAgainAtZero) {
  struct Case {
    double rate;
    bool regular;
    std::vector<size_t> spawned;  // in frames 1 to 12
  };
  const std::vector<Case> cases = {
      {0.4, false, {0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0}},
      {0.4, true, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
      {2.5, false, {2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3}},
      {2.5, true, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ratePerFrame " << c.rate << ", regularRate " << c.regular);
    Level w(emitterLevel(Value::object({{"ratePerFrame", c.rate}, {"regularRate", c.regular}})));
    std::vector<size_t> spawned = {w.emitter().getParticleCount()};  // the load ran frame 1
    while (spawned.size() < c.spawned.size()) {
      const size_t before = w.emitter().getParticleCount();
      w.frame();
      spawned.push_back(w.emitter().getParticleCount() - before);
    }
    EXPECT_EQ(spawned, c.spawned);
  }
}

// The particle of "pair" watches its first body, A; B shows how long its
// parts stay once A is gone.
TEST(VektPartEmitter, AParticleWaitsItsTimeAfterItsWatchedBodyDies) {
  struct Case {
    Value wait;
    int endsInUpdate;
  };
  for (const Case& c : {Case{Value(), 1}, Case{3, 4}}) {
    SCOPED_TRACE(testing::Message() << "waitBeforeDestroyTime " << c.wait.toText());
    Value settings = Value::object({{"subtype", "pair"}, {"ratePerFrame", 1}, {"removeMode", "oneTime"}});
    if (!c.wait.isAbsent()) settings.set("waitBeforeDestroyTime", c.wait);
    Level w(emitterLevel(settings));
    const auto emitter = w.list().getEList().at(0);
    ASSERT_EQ(emitter->getParticleCount(), 1u);
    const auto batch = emitter->getParticles()[0]->getDictionary();
    const auto b = batch->BList.at(1);
    batch->BList.at(0)->destroy();
    int update = 1;
    for (; update < 10; ++update) {
      w.frame();
      if (!b->isAlive()) break;
      EXPECT_EQ(emitter->getParticleCount(), 1u) << "update " << update;
    }
    EXPECT_EQ(update, c.endsInUpdate) << "the particle's parts went in another update after its watched body died";
    EXPECT_EQ(emitter->getParticleCount(), 0u);
  }
}

TEST(VektPartEmitter, ParticlesDrawOnTheEmittersLayer) {
  for (int32_t layer : {1, 3}) {
    SCOPED_TRACE(layer);
    Value settings = Value::object({{"ratePerFrame", 1}});
    if (layer != 1) settings.set("emitToLayerNum", layer);
    Level w(emitterLevel(settings));
    const auto graphic = w.emitter().getParticles().at(0)->getDictionary()->GList.at(0);
    EXPECT_EQ(graphic->getHolderSprite()->parent(), w.world->getLayerSprite(layer).get());
  }
}

// T is true while the key G is down.
TEST(VektPartEmitter, AConditionGatesTheEmissionButNotTheAgeing) {
  std::vector<Value> level = emitterLevel(Value::object(
      {{"cuid", Value::array({"T", "E"})}, {"ratePerFrame", 0.5}, {"removeMode", "timeOut"}, {"timeOutValue", 2}}));
  for (Value& part : behaviour::trigger()) level.push_back(std::move(part));
  Level w(std::move(level));
  auto& emitter = w.emitter();
  w.frame(5);
  EXPECT_EQ(emitter.getParticleCount(), 0u) << "spawned while its condition was false";
  w.press(rt::Keyboard::G);
  w.frame();
  w.frame();
  EXPECT_EQ(emitter.getParticleCount(), 1u);
  w.press(rt::Keyboard::G, false);
  w.frame(5);
  // Timed out in its third update, with the condition false all along.
  EXPECT_EQ(emitter.getParticleCount(), 0u) << "a particle stopped ageing while the condition was false";
  EXPECT_EQ(emitter.getPooledParticleCount(), 1u);
}

TEST(VektPartEmitter, TeardownDestroysLiveAndPooledParticles) {
  Value settings = Value::object({{"ratePerFrame", 1}, {"removeMode", "timeOut"}, {"timeOutValue", 2}});
  Level w(emitterLevel(settings));
  for (int i = 0; i < 5; ++i) w.frame();
  auto emitter = w.list().getEList()[0];
  ASSERT_GT(emitter->getPooledParticleCount(), 0u);
  std::vector<std::shared_ptr<VektPartBody>> bodies;
  for (const auto& p : emitter->getParticles()) bodies.push_back(p->getDictionary()->BList[0]);
  for (const auto& p : emitter->getPooledParticles()) bodies.push_back(p->getDictionary()->BList[0]);
  w.world->clearLevel();
  EXPECT_FALSE(emitter->isAlive());
  for (const auto& b : bodies) EXPECT_FALSE(b->isAlive());
  EXPECT_EQ(emitter->getParticleCount() + emitter->getPooledParticleCount(), 0u);
}
