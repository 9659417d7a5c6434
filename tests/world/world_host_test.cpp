/*
 * Drives a world through its host calls (enabling, loading and clearing levels, freezing, scaling)
 * and checks the results on the physics space, the finger body and the layer sprites. Each test
 * builds its own WorldFixture and works on that world alone. A frame needs both an enabled world
 * and a running level, so the order of the calls decides whether the physics steps. Loading a
 * level clears the one before and, if the world is enabled, closes with a frame of its own.
 */
#include <gtest/gtest.h>

#include "physics/body.h"
#include "physics/shape.h"
#include "runtime/error.h"
#include "world/VektPartBody.h"
#include "world_fixture.h"

namespace {

using namespace worldtest;

// The body belongs to no level part, so it stays in the space across level loads and shows whether
// a frame stepped the physics.
std::shared_ptr<phys::Body> dropIn(phys::Space& space, double x, double y) {
  auto body = phys::Body::create(phys::BodyType::Dynamic, {x, y});
  body->addShape(phys::Shape::circle(10));
  body->setSpace(&space);
  return body;
}

TEST(WorldHost, LayersStackInTheirDisplayOrder) {
  WorldFixture f;
  auto top = f.world->getLayerSprite(1);
  auto layers = top->parent();
  ASSERT_TRUE(layers);
  EXPECT_EQ(layers->parent(), f.container.get());
  // The position in this list is the expected child index: layer 26 lies at 0, layer 5 at 6 and
  // layer 1 at 10, in front of the rest.
  const std::vector<int32_t> bottomToTop = {26, 25, 24, 23, 22, 21, 5, 4, 3, 2, 1};
  for (size_t i = 0; i < bottomToTop.size(); ++i)
    EXPECT_EQ(layers->getChildIndex(*f.world->getLayerSprite(bottomToTop[i])), static_cast<int>(i)) << bottomToTop[i];
  // Valid ids form two ranges, 1 to 5 and 21 to 26; these values lie just outside them or in the
  // gap between.
  for (int32_t bad : {0, 6, 9, 20, 27}) EXPECT_THROW(f.world->getLayerSprite(bad), rt::Error) << bad;
  EXPECT_EQ(f.world->getLayerLinks().size(), 11u);
  // Comparing addresses demands the very same point object, not an equal copy.
  EXPECT_EQ(f.world->getCorners().at(3).p1.get(), &f.world->getViewCorner1());
}

TEST(WorldHost, AFrameRunsOnlyWhileEnabledAndRunningAndStepsUnlessFrozen) {
  WorldFixture f;
  phys::Space& space = f.world->getSpace();
  auto body = dropIn(space, 100, 100);
  // The engine moves by the velocity of the previous step: the first step
  // shows in the velocity, later ones in the position.
  auto y = [&] { return body->position().y + body->velocity().y; };

  f.world->enable();
  f.world->update();  // no level yet
  EXPECT_EQ(y(), 100);

  f.world->disable();
  f.world->loadLevel("level", 0, false);  // loads while off; its closing frame does nothing
  EXPECT_TRUE(f.world->isRunning());
  EXPECT_EQ(y(), 100);
  EXPECT_EQ(f.world->getFingerBody()->space(), &space);

  f.world->enable();
  f.world->loadLevel("level", 0, false);  // one whole frame inside the call
  const double afterLoad = y();
  EXPECT_GT(afterLoad, 100);
  f.world->update();
  EXPECT_GT(y(), afterLoad);

  f.world->freezePhysics();
  const double frozen = y();
  f.world->update();
  EXPECT_EQ(y(), frozen);
  // Loading also ends the freeze, early enough for the closing frame to move the body again.
  f.world->loadLevel("level", 0, false);
  EXPECT_FALSE(f.world->isPhysicsFrozen());
  EXPECT_GT(y(), frozen);

  f.world->clearLevel();
  EXPECT_FALSE(f.world->isRunning());
  EXPECT_EQ(f.world->getFingerBody()->space(), nullptr);
  const double cleared = y();
  // The world is still enabled here; the missing level alone keeps this frame from stepping.
  f.world->update();
  EXPECT_EQ(y(), cleared);
}

TEST(WorldHost, WhileFrozenAHeldKeyPushesNothing) {
  WorldFixture f({record("PartPoly", "B", 100, 100, Value::object({{"bodyType", "DYNAMIC"}}), square(10)),
                  record("PartKey", "K", 0, 0,
                         Value::object({{"subtype", "Impulse"},
                                        {"cuid", Value::array({"B"})},
                                        {"impulseKey", "RIGHT"},
                                        {"impulseValueX", 10},
                                        {"impulseConstant", true}}))});
  f.world->setGravity(0);
  f.world->enable();
  f.world->loadLevel("level", 0, false);
  const auto& body = f.parts().getBList().front()->getBody();
  f.press(rt::Keyboard::RIGHT);
  f.world->update();
  const double pushed = body->velocity().x;
  ASSERT_GT(pushed, 0);
  f.world->freezePhysics();
  f.world->update();
  // The key is still held and its impulse is constant, so a key pass in either frozen frame would
  // have raised the velocity above the first push.
  f.world->update();
  EXPECT_EQ(body->velocity().x, pushed) << "the key pass ran while the physics was frozen";
}

TEST(WorldHost, GravityIterationsScaleAndView) {
  WorldFixture f;
  phys::Space& space = f.world->getSpace();
  EXPECT_EQ(space.gravity().y, 600);
  f.world->setGravity(0);
  EXPECT_EQ(space.gravity().y, 0);
  f.world->setGravity();
  EXPECT_EQ(space.gravity().y, 600);
  f.world->setVelocityIterations(75);
  f.world->setPositionIterations(70);
  EXPECT_EQ(space.velocityIterations(), 75);
  EXPECT_EQ(space.positionIterations(), 70);

  f.world->enable();
  f.world->loadLevel("level", 0, false);
  // Holding the old finger body lets the test see that scaling replaces it and takes it out of the
  // space.
  auto finger = f.world->getFingerBody();
  f.world->setLevelScale(2);
  EXPECT_EQ(f.container->scaleX(), 2);
  EXPECT_DOUBLE_EQ(f.world->getFingerRadius(), Global::fingerRadius / 2);
  EXPECT_NE(f.world->getFingerBody(), finger);
  EXPECT_EQ(f.world->getFingerBody()->space(), &space);
  EXPECT_EQ(finger->space(), nullptr);

  // Without a camera the view ignores the container's own scale and place.
  f.container->setX(30);
  f.world->update();
  EXPECT_EQ(f.world->getViewCorner1(), rt::Point(0, 0));
  EXPECT_EQ(f.world->getViewCorner2(), rt::Point(640, 480));
  EXPECT_TRUE(f.world->getLayerSprite(1)->transformMatrix().isIdentity());
  EXPECT_TRUE(f.world->getLayerSprite(21)->transformMatrix().isIdentity());
  EXPECT_FALSE(f.world->getCameraMatrix());
}

TEST(WorldHost, ASlotTheStoreLacksFailsAndLeavesTheWorldCleared) {
  WorldFixture f;
  f.world->enable();
  f.world->loadLevel("level", 0, false);
  // The failing load has already cleared the running level, so the earlier level does not come
  // back.
  EXPECT_THROW(f.world->loadLevel("level", 64, false), rt::Error);
  EXPECT_FALSE(f.world->isRunning());
  EXPECT_EQ(f.world->getFingerBody()->space(), nullptr);
}

}  // namespace
