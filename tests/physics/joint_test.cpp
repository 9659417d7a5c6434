/*
 * Checks the joint kinds by letting them carry real loads in a stepped space: holding, breaking,
 * softness, force limits, ratios, membership of bodies and spaces, and settings by name. The table
 * of cases builds a fresh Rig for each run, and run() steps it while counting breaks of the joint
 * under test. Other tests set up their own bodies and watch when a joint acts, stops and takes up
 * again. In the rigs the world body is the first body and the box the second, so the first anchor
 * is in world coordinates and the second in the box's own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <functional>
#include <string>

#include "physics/space.h"
#include "runtime/error.h"

namespace phys {
namespace {

constexpr double kDt = 1.0 / 60;
// Two simulated seconds, time for a joint to settle or for a freed box to fall well clear.
constexpr int kSteps = 120;

// One joint of the kind under test carries a 20 x 20 box (mass 400) against
// gravity; some kinds need a plain pivot beside them to hold the box up.
struct Rig {
  // Declared first and so destroyed last: the handles to the box and joints go before the space
  // they were given as a raw pointer. On the heap its address also stays put if a Rig is moved.
  std::unique_ptr<Space> space = std::make_unique<Space>();
  std::shared_ptr<Body> box;
  std::shared_ptr<Joint> joint;
  std::shared_ptr<Joint> helper;
};

// holds() must be true while the joint does its work and false after a break, as the weak rig is
// checked with the same function.
struct JointCase {
  std::string name;
  std::function<void(Rig&)> build;
  std::function<bool(const Rig&)> holds;
};

void addBox(Rig& r, Vec2 at) {
  r.space->setGravity({0, 600});
  r.box = Body::create(BodyType::Dynamic, at);
  r.box->addShape(Shape::box(20, 20));
  r.box->setSpace(r.space.get());
}

// The order of the two bodies matters to every anchor in the table: for the hinge, local (-10, 0)
// on a box at (10, 100) meets world (0, 100).
void attach(Rig& r, const std::shared_ptr<Joint>& j) {
  j->setBodies(r.space->worldBody(), r.box);
  j->setSpace(r.space.get());
}

// The box hangs from a pivot 10 units left of its centre, so gravity turns it.
void addHinge(Rig& r) {
  addBox(r, {10, 100});
  r.helper = Joint::pivot({0, 100}, {-10, 0});
  attach(r, r.helper);
}

// Each box starts where its joint wants it, so holds() can use small margins. The weld's anchors
// sit 5 right of the centre on both sides, which keeps the box at (0, 100). The line runs across
// gravity, so only y is checked. Angle and motor do not hold position, so they use the hinge and
// are judged by rotation alone.
std::vector<JointCase> jointCases() {
  return {
      {"pivot",
       [](Rig& r) { addBox(r, {0, 100}); r.joint = Joint::pivot({0, 100}, {}); attach(r, r.joint); },
       [](const Rig& r) { return (r.box->position() - Vec2(0, 100)).length() < 0.5; }},
      {"weld",
       [](Rig& r) { addBox(r, {0, 100}); r.joint = Joint::weld({5, 100}, {5, 0}, 0); attach(r, r.joint); },
       [](const Rig& r) { return (r.box->position() - Vec2(0, 100)).length() < 0.5 && std::fabs(r.box->rotation()) < 0.01; }},
      {"distance",
       [](Rig& r) { addBox(r, {0, 100}); r.joint = Joint::distance({0, 0}, {}, 0, 100); attach(r, r.joint); },
       [](const Rig& r) { return r.box->position().length() < 100.5; }},
      {"angle",
       [](Rig& r) { addHinge(r); r.joint = Joint::angle(-0.05, 0.05); attach(r, r.joint); },
       [](const Rig& r) { return std::fabs(r.box->rotation()) < 0.06; }},
      {"line",
       [](Rig& r) { addBox(r, {0, 100}); r.joint = Joint::line({0, 100}, {}, {1, 0}, -50, 50); attach(r, r.joint); },
       [](const Rig& r) { return std::fabs(r.box->position().y - 100) < 0.5; }},
      {"motor",
       [](Rig& r) { addHinge(r); r.joint = Joint::motor(0); attach(r, r.joint); },
       [](const Rig& r) { return std::fabs(r.box->rotation()) < 0.05; }},
  };
}

int run(Rig& r, int steps) {
  int breaks = 0;
  BreakListener listener([&](const std::shared_ptr<Joint>& j) {
    // A break of the helper pivot is not counted. The listener lives only for this call and hears
    // nothing until it joins the space.
    if (j == r.joint) ++breaks;
  });
  listener.setSpace(r.space.get());
  for (int i = 0; i < steps; ++i) r.space->step(kDt);
  return breaks;
}

// The load is measured on an unbreakable rig and then scaled, so no force is written down per
// kind: half of it must break the joint, three times must hold. A broken joint leaves its space by
// default, which the null space checks.
TEST(Joints, EachKindHoldsAndBreaksOncePastItsForce) {
  for (const auto& c : jointCases()) {
    SCOPED_TRACE(c.name);
    Rig hold;
    c.build(hold);
    EXPECT_EQ(run(hold, kSteps), 0);
    EXPECT_TRUE(c.holds(hold));
    EXPECT_TRUE(hold.joint->isActing());
    double load = hold.joint->force();
    EXPECT_GT(load, 0);

    Rig weak;
    c.build(weak);
    weak.joint->setBreakUnderForce(true);
    weak.joint->setMaxForce(0.5 * load);
    EXPECT_EQ(run(weak, kSteps), 1);
    EXPECT_FALSE(weak.joint->isActive());
    EXPECT_EQ(weak.joint->space(), nullptr);
    EXPECT_FALSE(c.holds(weak));

    Rig strong;
    c.build(strong);
    strong.joint->setBreakUnderForce(true);
    strong.joint->setMaxForce(3 * load);
    EXPECT_EQ(run(strong, kSteps), 0);
    EXPECT_TRUE(c.holds(strong));
  }
}

// The sag is g / (2 pi f)^2 = 600 / 39.5, about 15.2 units, so a limit of 5 breaks and 40 does
// not. Damping of 1 lets the box settle without swinging past. With removeOnBreak off, the broken
// joint goes inactive but stays in its space.
TEST(Joints, SoftJointSagsAndBreaksOncePastItsError) {
  for (double maxError : {5.0, 40.0}) {
    SCOPED_TRACE(maxError);
    Rig r;
    addBox(r, {0, 100});
    r.joint = Joint::pivot({0, 100}, {});
    r.joint->setStiff(false);
    r.joint->setFrequency(1);
    r.joint->setDamping(1);
    r.joint->setBreakUnderError(true);
    r.joint->setMaxError(maxError);
    r.joint->setRemoveOnBreak(false);
    attach(r, r.joint);
    int breaks = run(r, 3 * kSteps);
    if (maxError < 15) {
      // A 1 Hz spring under 600 units/s^2 settles about 15 units low.
      EXPECT_EQ(breaks, 1);
      EXPECT_FALSE(r.joint->isActive());
      EXPECT_EQ(r.joint->space(), r.space.get());
    } else {
      EXPECT_EQ(breaks, 0);
      EXPECT_NEAR(r.box->position().y, 100 + 600 / std::pow(2 * std::numbers::pi, 2), 1.0);
    }
  }
}

TEST(Joints, LimpWhenForceIsCapped) {
  Rig r;
  addBox(r, {0, 100});
  r.joint = Joint::pivot({0, 100}, {});
  // A negative limit is accepted and leaves the joint without any pull: the box falls freely,
  // about 75 units in half a second.
  r.joint->setMaxForce(-1);
  attach(r, r.joint);
  run(r, 30);
  EXPECT_GT(r.box->position().y, 150);
  EXPECT_EQ(r.joint->force(), 0);
}

// Higher precedence runs first, and the two listeners at 5 run in the order they were set up. The
// one at 9 never joins a space, so it is absent from the result although it would come first.
TEST(Joints, BreakListenersRunByPrecedence) {
  Rig r;
  addBox(r, {0, 100});
  r.joint = Joint::pivot({0, 100}, {});
  r.joint->setBreakUnderForce(true);
  r.joint->setMaxForce(1);
  attach(r, r.joint);
  std::string order;
  BreakListener low([&](const std::shared_ptr<Joint>&) { order += "low "; }, 0);
  BreakListener high([&](const std::shared_ptr<Joint>&) { order += "high "; }, 5);
  BreakListener later([&](const std::shared_ptr<Joint>&) { order += "later "; }, 5);
  BreakListener elsewhere([&](const std::shared_ptr<Joint>&) { order += "elsewhere "; }, 9);
  // A listener may end itself while it hears the break, and still finish.
  std::unique_ptr<BreakListener> once;
  once = std::make_unique<BreakListener>(
      [&, tag = std::string("once, then gone ")](const std::shared_ptr<Joint>&) {
        // This destroys the listener whose callback is running. The captured tag is read
        // afterwards, so the callback must outlive the listener until it returns.
        once.reset();
        order += tag;
      },
      7);
  once->setSpace(r.space.get());
  low.setSpace(r.space.get());
  high.setSpace(r.space.get());
  later.setSpace(r.space.get());
  for (int i = 0; i < 10; ++i) r.space->step(kDt);
  EXPECT_EQ(order, "once, then gone high later low ");
}

// The second body follows ratio * first + offset. After one second at 1 rad/s the driver has
// turned 1, so the angle joint puts the follower at 2 * 1 + 0.5 = 2.5; the motor applies the same
// sum to the rates.
TEST(Joints, RatiosScaleTheFirstBody) {
  for (JointKind kind : {JointKind::Angle, JointKind::Motor}) {
    Space space;
    auto driver = Body::create(BodyType::Kinematic);
    driver->setAngularVelocity(1);
    driver->setSpace(&space);
    auto follower = Body::create();
    follower->addShape(Shape::circle(10));
    follower->setSpace(&space);
    auto hinge = Joint::pivot();
    hinge->setBodies(space.worldBody(), follower);
    hinge->setSpace(&space);
    auto j = kind == JointKind::Angle ? Joint::angle(0.5, 0.5, 2) : Joint::motor(0.5, 2);
    j->setBodies(driver, follower);
    j->setSpace(&space);
    for (int i = 0; i < 60; ++i) space.step(kDt);
    if (kind == JointKind::Angle) {
      EXPECT_NEAR(follower->rotation(), 2 * driver->rotation() + 0.5, 0.02);
    } else {
      EXPECT_NEAR(follower->angularVelocity(), 2.5, 1e-6);
    }
  }
}

// Acting needs the joint active and in a space, both bodies in that space, and something that can
// move. Losing one of these only suspends the joint; it acts again when the condition returns,
// without being set up anew.
TEST(Joints, ActOnlyWithBothBodiesInTheirSpace) {
  Space space;
  auto a = Body::create();
  a->addShape(Shape::circle(5));
  auto j = Joint::pivot();
  j->setSpace(&space);
  EXPECT_FALSE(j->isActing());
  j->setBodies(space.worldBody(), a);
  EXPECT_FALSE(j->isActing());
  a->setSpace(&space);
  EXPECT_TRUE(j->isActing());
  // joints() lists joints that are in a space, while attachedJoints() also keeps those taken out
  // of it.
  EXPECT_EQ(a->joints(), std::vector<std::shared_ptr<Joint>>{j});
  a->setSpace(nullptr);
  EXPECT_FALSE(j->isActing());
  EXPECT_EQ(j->space(), &space);
  a->setSpace(&space);
  EXPECT_TRUE(j->isActing());
  a->setType(BodyType::Static);
  EXPECT_FALSE(j->isActing());
  a->setType(BodyType::Dynamic);
  j->setActive(false);
  EXPECT_FALSE(j->isActing());
  j->setActive(true);
  j->setSpace(nullptr);
  EXPECT_FALSE(j->isActing());
  EXPECT_TRUE(a->joints().empty());
  // Out of its space the joint still holds the body until it lets go.
  EXPECT_EQ(a->attachedJoints(), std::vector<std::shared_ptr<Joint>>{j});
  j->setBodyB(nullptr);
  EXPECT_TRUE(a->attachedJoints().empty());
}

TEST(Joints, DragJointChangesItsSecondBody) {
  Space space;
  auto first = Body::create(BodyType::Dynamic, {0, 0});
  first->addShape(Shape::circle(5));
  first->setSpace(&space);
  auto second = Body::create(BodyType::Dynamic, {200, 0});
  second->addShape(Shape::circle(5));
  second->setSpace(&space);
  auto drag = makePointerDragJoint(space);
  EXPECT_EQ(drag->space(), &space);
  EXPECT_FALSE(drag->isActive());
  drag->setStiff(false);
  drag->setMaxForce(1e7);
  drag->setFrequency(20);
  drag->setDamping(1);

  drag->setBodyB(first);
  drag->setAnchorB({});
  drag->setAnchorA({0, 50});
  drag->setActive(true);
  for (int i = 0; i < 60; ++i) space.step(kDt);
  EXPECT_NEAR(first->position().y, 50, 1);

  drag->setBodyB(second);
  drag->setAnchorA({200, -50});
  // Set after the switch as a probe: any pull left on the first body would change this velocity,
  // which is later compared exactly.
  first->setVelocity({0, 10});
  for (int i = 0; i < 60; ++i) space.step(kDt);
  EXPECT_NEAR(second->position().y, -50, 1);
  EXPECT_TRUE(first->joints().empty());
  EXPECT_EQ(second->joints().size(), 1u);
  EXPECT_EQ(first->velocity(), Vec2(0, 10));  // let go: nothing pulls it any more

  // The held body leaves the space: the joint stops pulling but stays ready.
  second->setSpace(nullptr);
  EXPECT_FALSE(drag->isActing());
  EXPECT_EQ(drag->space(), &space);
  drag->setBodyB(first);
  EXPECT_TRUE(drag->isActing());
}

// A flag given as a number is stored as a flag, so 1.0 reads back as true. A name this kind lacks,
// such as ratio on a weld, is refused with false and reads as empty, whereas the typed getter
// throws.
TEST(Joints, SettingsByName) {
  auto weld = Joint::weld();
  struct Case { std::string name; JointSetting value; std::optional<JointSetting> expected; };
  std::vector<Case> cases = {
      {"stiff", false, false},
      {"frequency", 4.0, 4.0},
      {"damping", 0.5, 0.5},
      {"maxForce", -1.0, -1.0},
      {"maxError", 3.0, 3.0},
      {"breakUnderForce", 1.0, true},
      {"breakUnderError", true, true},
      {"removeOnBreak", 0.0, false},
      {"phase", 0.25, 0.25},
      {"active", false, false},
      {"ratio", 2.0, std::nullopt},
      {"jointMax", 2.0, std::nullopt},
      {"colour", 1.0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(weld->setSetting(c.name, c.value), c.expected.has_value());
    EXPECT_EQ(weld->setting(c.name), c.expected);
  }
  EXPECT_THROW(weld->ratio(), rt::Error);
  EXPECT_THROW(Joint::motor(1)->anchorA(), rt::Error);
  EXPECT_THROW(weld->setFrequency(NAN), rt::Error);
  EXPECT_EQ(*Joint::pivot()->setting("stiff"), JointSetting(true));
}

// Neither end can move, so the joint must stay idle instead of being solved between two immovable
// bodies.
TEST(Joints, NothingActsBetweenTwoStaticBodies) {
  Space space;
  auto a = Body::create(BodyType::Static, {0, 0});
  a->setSpace(&space);
  auto j = Joint::weld();
  j->setBodies(space.worldBody(), a);
  j->setSpace(&space);
  EXPECT_FALSE(j->isActing());
  space.step(kDt);
  EXPECT_EQ(a->velocity(), Vec2());
}

}  // namespace
}  // namespace phys
