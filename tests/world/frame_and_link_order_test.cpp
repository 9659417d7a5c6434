/*
 * Checks the order in which the world sorts, links, updates and tears down its parts. The two sort
 * tests run the templates on small structs, while the others build a WorldFixture from hand-made
 * records, load level slot 0 or fill the part list directly, and then read positions, lists and
 * trace lines. Where a test steps frames, it enables the world first, loads the level and then
 * calls update once per frame. Several expectations hold only for one order of steps, so moving a
 * pass or a link step breaks them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "physics/body.h"
#include "physics/joint.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/VektPartMarker.h"
#include "world/VektPartSort.h"
#include "world/parts/VektPartCondition.h"
#include "world/parts/VektPartGraphic.h"
#include "world_fixture.h"

namespace {

using namespace worldtest;

Value sd(std::initializer_list<std::pair<std::string, Value>> fields) { return Value::object(fields); }

// The sort reads its elements through shared pointers and needs just getPriority here. The id
// records the place in the input, so the result shows how ties were ordered.
struct Prioritised {
  double priority;
  int id;
  double getPriority() const { return priority; }
};

TEST(LinkSorts, PriorityAscendingWithNonNumbersLastAndTiesInOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::shared_ptr<Prioritised>> list;
  // Sorted by priority this gives -5 (id 5), then the two 1s (ids 2 and 4), then 2 (id 1), and
  // last the two NaNs (ids 0 and 3). Both equal pairs keep their input order. NaN compares false
  // with everything, so a plain "less than" would not be a valid order for this input.
  for (auto [p, id] : std::vector<std::pair<double, int>>{{nan, 0}, {2, 1}, {1, 2}, {nan, 3}, {1, 4}, {-5, 5}})
    list.push_back(std::make_shared<Prioritised>(Prioritised{p, id}));
  vektsort::prioritySort(list);
  std::vector<int> order;
  for (const auto& p : list) order.push_back(p->id);
  EXPECT_EQ(order, (std::vector<int>{5, 2, 4, 1, 0, 3}));
}

struct Layered {
  std::vector<int32_t> layers, depths;
  int id;
  const std::vector<int32_t>& getLayerList() const { return layers; }
  const std::vector<int32_t>& getDepthList() const { return depths; }
};

TEST(LinkSorts, LayerOrderStacksSmallerLayersAndLargerDepthsHigher) {
  rt::TraceCapture trace;
  std::vector<std::shared_ptr<Layered>> list;
  auto add = [&](std::vector<int32_t> l, std::vector<int32_t> d, int id) {
    list.push_back(std::make_shared<Layered>(Layered{std::move(l), std::move(d), id}));
  };
  // Prefix-equal lists compare equal to both of two lists that differ: no
  // strict weak order, which the sort must survive.
  add({1}, {0}, 0);
  add({1, 3}, {0, 0}, 1);
  // {1, 2} and {1, 3} differ at their second entry, yet each ties with {1}. The larger second
  // layer is expected first, although both come after entry 0, with which they tie.
  add({1, 2}, {0, 0}, 2);
  add({2}, {4}, 3);
  add({2}, {1}, 4);
  // These 35 entries all tie with entry 0 and bring the list to 40. They must come out in the
  // order they went in, so a sort that shuffles ties fails here.
  for (int i = 5; i < 40; ++i) add({1}, {0}, i);
  vektsort::layerSort(list);
  // Layer 2 first, the smaller depth before; then layer 1 in the order given,
  // where {1, 3} still goes before {1, 2}.
  std::vector<int> order, expected = {4, 3, 0, 1, 2};
  for (const auto& p : list) order.push_back(p->id);
  for (int i = 5; i < 40; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
  // The sort is expected to report through the trace while it handles this list, and the first
  // line has to match this text exactly.
  EXPECT_FALSE(trace.lines().empty());
  EXPECT_EQ(trace.lines().front(), "lolwut");
}

TEST(FrameOrder, TheSpaceStepsBeforeTheBodyPassWhichRunsWhileFrozen) {
  // A body whose velocity the body pass wipes each frame: stepped first, it
  // never moves; the other way round it would fall.
  WorldFixture f({record("PartCircle", "ball", 100, 100,
                         sd({{"bodyType", "DYNAMIC"}, {"frictionVelocityCoeff", true}, {"frictionVelocityCoeffXY", 0}}),
                         {{0, 0}, {10, 0}})});
  f.world->enable();
  f.world->loadLevel("level", 0, false);
  ASSERT_EQ(f.parts().getUpdateBodyList().size(), 1u);
  const auto& body = f.parts().getBList().front()->getBody();
  for (int i = 0; i < 5; ++i) {
    f.world->update();
    EXPECT_EQ(body->velocity(), rt::Point(0, 0));
    EXPECT_EQ(body->position(), rt::Point(100, 100));
  }
  // Freezing stops the step but not the body pass. The velocity of 50 set below is wiped by the
  // next update while the position stays at (100, 100), so the pass ran and the space did not
  // step.
  f.world->freezePhysics();
  body->setVelocity({50, 0});
  f.world->update();
  EXPECT_EQ(body->velocity(), rt::Point(0, 0));
  EXPECT_EQ(body->position(), rt::Point(100, 100));
}

TEST(FrameOrder, GraphicsDrawWhereThisFramesStepLeftTheirBodies) {
  WorldFixture f({record("PartCircle", "ball", 100, 100, sd({{"bodyType", "DYNAMIC"}}), {{0, 0}, {10, 0}}),
                  record("PartGraphic", "look", 100, 100,
                         sd({{"subtype", "placeholder_square"}, {"cuid", Value::array({"ball"})}}))});
  f.world->enable();
  f.world->loadLevel("level", 0, false);
  ASSERT_EQ(f.parts().getGList().size(), 1u);
  const auto& body = f.parts().getBList().front()->getBody();
  const auto holder = f.parts().getGList().front()->getHolderSprite();
  ASSERT_TRUE(holder);
  for (int i = 0; i < 10; ++i) f.world->update();
  // The ball has to have fallen by more than one unit first. Without that, a holder still standing
  // at its starting point (100, 100) would pass the two checks below.
  ASSERT_GT(body->position().y, 101);
  // The tolerance is far smaller than one frame's fall, so a holder placed before the step, at
  // last frame's position, would fail.
  EXPECT_NEAR(holder->y(), body->position().y, 1e-9);
  EXPECT_NEAR(holder->x(), body->position().x, 1e-9);
}

// Two boxes of a world object pinned together at (20, 0), placed at
// (100, 100) turned by 90 degrees.
std::vector<Value> hingeObject() {
  return {worldObject(
      "hinge", {record("PartPoly", "b1", 0, 0, sd({{"bodyType", "DYNAMIC"}}), square(5)),
                record("PartPoly", "b2", 40, 0, sd({{"bodyType", "DYNAMIC"}}), square(5)),
                record("PartJoint", "pin", 20, 0,
                       sd({{"subtype", "PivotJoint"},
                           {"cuid", Value::array({"b1", "b2"})},
                           {"ddp", Value::array({Value::array({0}), Value::array({0})})}}),
                       {{0, 0}})})};
}

// The link turns by 90 degrees and then shifts by (100, 100). So b1 at (0, 0) lands on (100, 100),
// b2 at (40, 0) turns to (0, 40) and lands on (100, 140), and the pin at (20, 0) lands on (100,
// 120). The anchors are held in each body's own frame, so they follow the placing only if they
// were taken while bodies and pin still shared the object's coordinates.
TEST(LinkOrder, JointsAnchorAtTheInstancesOwnCoordinatesBeforeItIsPlaced) {
  WorldFixture f({group("PartGroupLink", "L", {}, sd({{"subtype", "hinge"}, {"grot", 90}}), 100, 100)}, hingeObject());
  f.world->loadLevel("level", 0, false);
  const auto& bodies = f.parts().getBList();
  ASSERT_EQ(bodies.size(), 2u);
  const auto b1 = bodies[0]->getBody();
  const auto b2 = bodies[1]->getBody();
  EXPECT_NEAR(b1->position().x, 100, 1e-9);
  EXPECT_NEAR(b1->position().y, 100, 1e-9);
  EXPECT_NEAR(b2->position().x, 100, 1e-9);
  EXPECT_NEAR(b2->position().y, 140, 1e-9);
  EXPECT_NEAR(b2->rotation(), std::numbers::pi / 2, 1e-9);
  // The initial position has to be recorded again after the placing, or it would still hold the
  // unplaced coordinate.
  EXPECT_NEAR(bodies[1]->getBodyInitPosition().y, 140, 1e-9);
  ASSERT_EQ(f.parts().getCList().size(), 1u);
  const auto& joint = f.parts().getCList().front()->getConstraint();
  ASSERT_TRUE(joint);
  EXPECT_EQ(joint->space(), &f.world->getSpace());
  // Both anchors meet at the turned pin point, (100, 120).
  for (const rt::Point p : {b1->localToWorld(joint->anchorA()), b2->localToWorld(joint->anchorB())}) {
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 120, 1e-9);
  }
}

TEST(PartPasses, APartThatFailsInItsUpdateIsTracedOnceAndDropped) {
  WorldFixture f({record("PartPoly", "plain", 100, 100, sd({{"bodyType", "DYNAMIC"}}), square(5)),
                  record("PartPoly", "other", 300, 100, sd({{"bodyType", "DYNAMIC"}}), square(5))});
  f.world->enable();
  f.world->loadLevel("level", 0, false);
  // This copy of the pointer keeps the part reachable after the lists have dropped it, so its
  // alive flag can still be read.
  auto failing = f.parts().getBList().front();
  // A body without textures refuses the texture pass.
  f.parts().getTexturesList().push_back(failing);
  for (int i = 0; i < 3; ++i) f.world->update();
  const auto errors = f.tracesStartingWith("error: ");
  // Three updates give one error, since the part leaves the lists when it first fails and later
  // passes no longer meet it.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("UID = plain"), std::string::npos);
  EXPECT_NE(errors[0].find("no textures in this body"), std::string::npos);
  EXPECT_FALSE(failing->isAlive());
  EXPECT_TRUE(f.parts().getTexturesList().empty());
  ASSERT_EQ(f.parts().getBList().size(), 1u);
  EXPECT_EQ(f.parts().getBList().front()->getUniqueID(), "other");
  EXPECT_TRUE(f.world->isRunning());
}

// A, B and C finish in the second frame; D follows the key G, which goes
// down before that frame.
TEST(PartPasses, FinishedPartsSideBySideAllLeaveInOnePassAndThePartAfterThemStillRuns) {
  auto finishing = [](const char* uid) {
    return record("PartCondition", uid, 0, 0,
                  sd({{"subtype", "Condition"}, {"conditionType", "All"}, {"selfDestructOnTrue", true}}));
  };
  WorldFixture f({finishing("A"), finishing("B"), finishing("C"),
                  record("PartCondition", "D", 0, 0,
                         sd({{"subtype", "Condition"}, {"cuid", Value::array({"G"})}, {"isEqualTo", true}})),
                  record("PartKey", "G", 0, 0, sd({{"subtype", "Condition"}, {"conditionKey", "G"}}))});
  f.world->enable();
  f.world->loadLevel("level", 0, false);
  // This refers to the live list, so the size read after the update shows the removals.
  const auto& list = f.parts().getCNList();
  ASSERT_EQ(list.size(), 4u);
  const auto d = list.back();
  ASSERT_FALSE(d->getState());
  f.press(rt::Keyboard::G);
  f.world->update();
  // An index loop that erases and still steps on would fail both ways: from A, B, C, D it removes
  // A, skips B, removes C and skips D, leaving B and D with D not updated.
  ASSERT_EQ(list.size(), 1u) << "a finished part right after another one stayed in the list";
  EXPECT_EQ(list.front(), d);
  EXPECT_TRUE(d->getState()) << "the part after the finished ones was skipped in that pass";
}

TEST(PartLinking, AGraphicOnALayerThatDoesNotExistGoesToLayerOne) {
  // One number lies below the first layer and one beyond the last. Each load must give exactly one
  // warning, and the graphic falls back to layer 1.
  for (int32_t layer : {0, 9}) {
    Value g = record("PartGraphic", "g", 0, 0, sd({{"subtype", "x"}}));
    g.set("layerNum", layer);
    WorldFixture f({g});
    f.world->loadLevel("level", 0, false);
    EXPECT_EQ(f.tracesStartingWith("Warning: VektPartGraphic"),
              std::vector<std::string>{"Warning: VektPartGraphic (subtype = x, UID = g) names layer " +
                                       std::to_string(layer) + ", which does not exist. Using layer 1 instead."});
  }
}

TEST(Teardown, PartsStillInTheLoadListsAreTornDownToo) {
  WorldFixture f({record("PartPoly", "p", 0, 0, sd({{"bodyType", "DYNAMIC"}}), square(5)),
                  record("PartMarker", "m", 0, 0, sd({}), {{0, 0}})});
  VektPartList& list = f.parts();
  // Calling these steps by hand stops after loading, so the parts sit in the load lists and have
  // not been linked. The body is put into the space by hand below, which gives destroy something
  // to take out.
  list.setObjects(f.gsf->getLevelPartList(0), f.gsf->getWorldPartList(0), nullptr, nullptr, nullptr, nullptr);
  list.loadParts();
  auto body = list.getLoadList().BList.at(0);
  auto marker = list.getLoadList().MList.at(0);
  body->setSpace(&f.world->getSpace());
  list.destroy();
  EXPECT_TRUE(list.getLoadList().empty());
  EXPECT_FALSE(body->isAlive());
  EXPECT_FALSE(marker->isAlive());
  EXPECT_EQ(f.world->getSpace().bodies().size(), 1u);
}

}  // namespace
