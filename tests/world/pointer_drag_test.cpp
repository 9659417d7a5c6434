/*
 * Sends pointer events to the stage and checks the joint with which the world drags bodies. A
 * press picks a body close to the pointer and makes it the joint's bodyB, held at the pressed
 * spot; later moves shift anchorA, and world updates pull the body after it. A release, a loss of
 * focus, a body leaving the space or a cleared level ends the grab. The tests put bodies straight
 * into the space of an empty level.
 */
#include <gtest/gtest.h>

#include <functional>

#include "physics/body.h"
#include "physics/joint.h"
#include "physics/shape.h"
#include "world_fixture.h"

namespace {

using namespace worldtest;

class PointerDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without gravity a body moves only when the grab pulls it.
    f.world->setGravity(0);
    f.world->enable();
    f.world->loadLevel("level", 0, false);
  }

  std::shared_ptr<phys::Body> add(phys::BodyType type, double x, double y, double radius = 10) {
    auto body = phys::Body::create(type, {x, y});
    body->addShape(phys::Shape::circle(radius));
    body->setSpace(&f.world->getSpace());
    return body;
  }
  // The move comes first so that the pointer is already at the spot when the button goes down, as
  // with a real mouse.
  void press(double x, double y) {
    f.stage->handlePointerMove(x, y);
    f.stage->handlePointerDown(x, y);
  }
  const std::shared_ptr<phys::Joint>& joint() { return f.world->getMouseDragJoint(); }
  // The joint outlives a grab, so its active state is checked along with the body it names.
  bool holds(const std::shared_ptr<phys::Body>& body) { return joint()->isActive() && joint()->bodyB() == body; }

  WorldFixture f;
};

TEST_F(PointerDrag, PicksTheNearestNonKinematicBodyWithinReach) {
  auto shallow = add(phys::BodyType::Dynamic, 112, 100);  // rim 2 from the pointer
  // Its centre is 4 from the pointer and its radius 10, hence 6 inside. In its own frame the
  // pressed point is (100, 100) - (96, 100) = (4, 0).
  auto deep = add(phys::BodyType::Dynamic, 96, 100);      // the pointer 6 inside
  // Centred under the pointer with radius 30, it would win over both others if kinematic bodies
  // counted.
  auto kinematic = add(phys::BodyType::Kinematic, 100, 100, 30);
  press(100, 100);
  EXPECT_TRUE(holds(deep));
  EXPECT_EQ(*deep->userData().get<bool>("mouseDowned"), true);
  // The grab point is the pointer in the body's frame; the joint pulls there.
  EXPECT_EQ(joint()->anchorB(), rt::Point(4, 0));
  (void)shallow;
  (void)kinematic;

  // Nothing in reach: no grab change, the finger still follows.
  f.stage->handlePointerUp(0, 0);
  press(400, 400);
  EXPECT_FALSE(joint()->isActive());
  EXPECT_EQ(f.world->getFingerBody()->position(), rt::Point(400, 400));
}

// The body's type is judged after its callback has run. The body called stays is still static then
// and is not grabbed; fixed has just turned dynamic and is.
TEST_F(PointerDrag, TheCallbackRunsFirstAndMayFreeAStaticBody) {
  auto fixed = add(phys::BodyType::Static, 200, 200);
  auto stays = add(phys::BodyType::Static, 400, 200);
  std::vector<std::string> calls;
  fixed->userData().set("onBodyClickedInPhysicsWorld", std::function<void()>([&] {
                          calls.push_back("fixed");
                          fixed->setType(phys::BodyType::Dynamic);
                        }));
  stays->userData().set("onBodyClickedInPhysicsWorld", std::function<void()>([&] { calls.push_back("stays"); }));
  press(400, 200);
  EXPECT_FALSE(joint()->isActive());
  press(200, 200);
  EXPECT_TRUE(holds(fixed));
  EXPECT_EQ(calls, (std::vector<std::string>{"stays", "fixed"}));
}

TEST_F(PointerDrag, TheGrabPullsTheBodyThroughTheSpaceUntilReleased) {
  auto body = add(phys::BodyType::Dynamic, 100, 100);
  press(100, 100);
  f.stage->handlePointerMove(200, 100);
  // The body starts at x = 100 and the pointer waits at 200, so passing 150 within 60 frames shows
  // a real pull.
  for (int i = 0; i < 60; ++i) f.world->update();
  EXPECT_GT(body->position().x, 150);
  EXPECT_EQ(joint()->anchorA(), rt::Point(200, 100));

  // The grab holds the pointer until the release.
  EXPECT_TRUE(f.stage->pointerHeld());
  // A release outside the container ends the grab; the mark stays.
  f.stage->handlePointerUp(-50, -50);
  EXPECT_FALSE(joint()->isActive());
  EXPECT_FALSE(f.stage->pointerHeld());
  EXPECT_EQ(*body->userData().get<bool>("mouseDowned"), true);

  // A press on another body moves the grip; a focus loss lets go.
  auto other = add(phys::BodyType::Dynamic, 400, 300);
  // Pressed at the body's present position, since the pull has moved it from where it was added.
  press(body->position().x, body->position().y);
  EXPECT_TRUE(holds(body));
  press(400, 300);
  EXPECT_TRUE(holds(other));
  f.stage->handleDeactivate();
  EXPECT_FALSE(joint()->isActive());
  EXPECT_FALSE(f.stage->pointerHeld());
  // A press that grabs nothing holds nothing.
  press(700, 500);
  EXPECT_FALSE(f.stage->pointerHeld());
}

TEST_F(PointerDrag, AHeldBodyThatLeavesTheSpaceOrTheLevelIsLetGo) {
  auto body = add(phys::BodyType::Dynamic, 100, 100);
  press(100, 100);
  ASSERT_TRUE(holds(body));
  body->setSpace(nullptr);
  // The world notices the missing body in its update, so the checks need one frame first. Clearing
  // the level further down lets go at once.
  f.world->update();
  EXPECT_FALSE(joint()->isActive());
  EXPECT_FALSE(f.stage->pointerHeld());
  EXPECT_EQ(joint()->bodyB(), nullptr);

  body->setSpace(&f.world->getSpace());
  press(100, 100);
  ASSERT_TRUE(holds(body));
  f.world->clearLevel();
  EXPECT_FALSE(joint()->isActive());
  EXPECT_EQ(joint()->bodyB(), nullptr);
}

TEST_F(PointerDrag, APressTakenByAButtonAboveThePlayFieldIsIgnored) {
  auto body = add(phys::BodyType::Dynamic, 100, 100);
  auto below = rt::Sprite::create();
  below->graphics().beginFill(0x00ff00);
  below->graphics().drawRect(0, 0, 640, 480);
  // Index 0 puts the sprite under the world's container; the button below is added on top. Only
  // this order differs in what it means for the press.
  f.stage->addChildAt(below, 0);
  press(100, 100);  // a background under the world takes nothing from it
  EXPECT_TRUE(holds(body));
  f.stage->handlePointerUp(100, 100);

  auto button = rt::Sprite::create();
  button->graphics().beginFill(0xff0000);
  button->graphics().drawRect(80, 80, 40, 40);
  f.stage->addChild(button);
  press(100, 100);
  EXPECT_FALSE(joint()->isActive());
}

TEST_F(PointerDrag, SwitchingTheDragOffAndOnTwiceIsHarmless) {
  auto body = add(phys::BodyType::Dynamic, 100, 100);
  f.world->disableMouseDrag();
  f.world->disableMouseDrag();
  // Switching off takes the joint out of the space but keeps the object, so the tests can go on
  // asking it.
  EXPECT_EQ(joint()->space(), nullptr);
  press(100, 100);
  EXPECT_FALSE(joint()->isActive());
  f.world->enableMouseDrag();
  f.world->enableMouseDrag();
  press(100, 100);
  EXPECT_TRUE(holds(body));
  f.stage->handlePointerUp(0, 0);
  EXPECT_FALSE(joint()->isActive());
}

}  // namespace
