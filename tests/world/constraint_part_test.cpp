// The joint part: each of the six kinds built from save data and points,
// linked to two body parts and run in a real space for what it holds; the
// settings and their effect; the pivot's spare weld and the switches;
// overrides, breaking, refused records and teardown.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>

#include "part_fixture.h"
#include "physics/space.h"
#include "runtime/trace.h"

namespace {

using namespace partfixture;

// One frame at 60 steps a second, so the 120 frames that most tests run cover two seconds.
constexpr double kDt = 1.0 / 60;

// Bodies of the rig do not collide with each other: only the joint acts.
Value bodyData(const char* type, std::initializer_list<std::pair<std::string, Value>> more = {}) {
  // Group 2 is a single bit and mask -3 has every bit set except that one, so 2 & -3 is 0 and two
  // bodies built here never match each other's mask.
  Value v = Value::object({{"bodyType", type}, {"collisionGroup", 2}, {"collisionMask", -3}});
  // Extra entries are set after the defaults, so a caller can replace a default as well as add a
  // key.
  for (const auto& [k, value] : more) v.set(k, value);
  return v;
}

// The two "cuid" entries are the ids Rig gives its bodies, and "ddp" gives each body the index of
// its anchor point: point 0 for "a", point 1 for "b". A test that passes its own "ddp" replaces
// that pair.
Value jointData(const char* subtype, std::initializer_list<std::pair<std::string, Value>> more = {}) {
  Value v = Value::object({{"subtype", subtype},
                           {"cuid", Value::array({"a", "b"})},
                           {"ddp", Value::array({Value::array({0}), Value::array({1})})}});
  for (const auto& [k, value] : more) v.set(k, value);
  return v;
}

// Two 20 x 20 body parts, "a" and "b", and one joint part between them.
struct Rig {
  // Builds the bodies and the joint part but puts none of them in the space, so a test can still
  // turn a body or attach a listener before link(). Positions are cut to whole numbers. The
  // joint's points are offsets from jointAt, not from either body.
  Rig(const Value& aData, rt::Point aAt, const Value& bData, rt::Point bAt, const Value& joint, const Points& points,
      rt::Point jointAt = {}, double gravity = 0) {
    space->setGravity({0, gravity});
    a = squareBody(int32_t(aAt.x), int32_t(aAt.y), 20, aData, "a");
    b = squareBody(int32_t(bAt.x), int32_t(bAt.y), 20, bData, "b");
    part = makeJoint(int32_t(jointAt.x), int32_t(jointAt.y), joint, points);
  }
  // The linker's order: the joint's bodies, then bodies and joints join.
  void link() {
    // Each anchor is worked out from the body's pose at the moment of assignment, so a body must
    // stand where the test wants it before this. Both bodies must be assigned before the part's
    // setSpace, because a joint lacking one of them stays out of the space.
    part->assignBody1(a);
    part->assignBody2(b);
    a->setSpace(space.get());
    b->setSpace(space.get());
    part->setSpace(space.get());
  }
  // The callback runs after the step, so it sees the state that the step left. An empty function
  // tests as false and is skipped.
  void run(int frames, const std::function<void()>& eachFrame = {}) {
    for (int i = 0; i < frames; ++i) {
      space->step(kDt);
      if (eachFrame) eachFrame();
    }
  }
  phys::Body& A() const { return *a->getBody(); }
  phys::Body& B() const { return *b->getBody(); }
  // The current joint, which for a pivot part changes with the switches. It dereferences without a
  // check, so tests of refused or destroyed parts ask getConstraint() instead.
  const phys::Joint& joint() const { return *part->getConstraint(); }
  // Anchors are stored in each body's own frame; turning them back into world points is what makes
  // the two comparable.
  rt::Point anchorA() const { return A().localToWorld(joint().anchorA()); }
  rt::Point anchorB() const { return B().localToWorld(joint().anchorB()); }
  // Zero for a pivot or weld that holds perfectly; for a distance joint it is the very length
  // being limited.
  double anchorGap() const { return (anchorA() - anchorB()).length(); }

  // Held apart so that a rig can be returned by value.
  std::unique_ptr<phys::Space> space = std::make_unique<phys::Space>();
  // Declared after the space and therefore destroyed before it: the rig lets go of the part first,
  // then the bodies, then the space.
  std::shared_ptr<VektPartBody> a, b;
  std::shared_ptr<VektPartConstraint> part;
};

// ---- what each kind holds ------------------------------------------------------

struct KindCase {
  // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // A factory rather than a finished rig, because each case is run twice from a fresh start: once
  // with its joint and once without.
  std::function<Rig()> make;
  // Sets the rig moving with a lasting force; then checked after every frame.
  std::function<void(Rig&)> start;
  // Returns an AssertionResult so that a failed frame reports the measured value, while the run
  // without the joint uses it as a plain yes or no.
  std::function<::testing::AssertionResult(const Rig&)> holds;
};
// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

::testing::AssertionResult within(double v, double lo, double hi, const char* what) {
  // Both ends count as inside. A NaN fails both comparisons and so is reported as outside, which
  // catches a simulation that blew up.
  if (v >= lo && v <= hi) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " " << v << " is outside " << lo << " .. " << hi;
}

::testing::AssertionResult both(::testing::AssertionResult first, ::testing::AssertionResult second) {
  // Both checks have already run as arguments; this only picks which message to show, the first
  // failure winning.
  return first ? second : first;
}

// Each lasting force must be strong enough to break the limit if the joint were absent. In the
// distance cases 2.4e5 on a mass of 400 accelerates B by 600, so from its start at 50 it would
// pass 61 in about 0.19 s. The ranges checked are a little wider than the joint's own limits,
// since the solver allows a small error.
std::vector<KindCase> kindCases() {
  return {
      // B hangs from a pivot 20 left of its centre and swings under gravity.
      {"PivotHoldsItsAnchorsTogether",
       [] { return Rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {40, 0}, jointData("PivotJoint"),
                       {{0, 0}, {0, 0}}, {20, 0}, 600); },
       [](Rig&) {},
       [](const Rig& r) {
         // The joint sits at (20, 0) and B starts at (40, 0), so B's centre must stay about 20
         // from the pivot however far it swings.
         return both(within(r.anchorGap(), 0, 1, "anchor gap"),
                     within((r.B().position() - rt::Point(20, 0)).length(), 19, 21, "radius"));
       }},
      {"WeldKeepsTheRelativeAngle",
       [] { return Rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {30, 0}, jointData("WeldJoint"),
                       {{0, 0}, {0, 0}}, {10, 0}, 600); },
       [](Rig& r) { r.B().setTorque(5e5); },
       [](const Rig& r) {
         // Both bodies start unturned, so the angle to keep is 0 in spite of the constant torque
         // and gravity.
         return both(within(r.B().rotation() - r.A().rotation(), -0.05, 0.05, "relative angle"),
                     within(r.anchorGap(), 0, 1, "anchor gap"));
       }},
      {"DistanceKeepsItsRange",
       [] { return Rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {50, 0},
                       jointData("DistanceJoint", {{"jointMin", 30}, {"jointMax", 60}}), {{0, 0}, {50, 0}}); },
       [](Rig& r) { r.B().setForce({2.4e5, 0}); },
       [](const Rig& r) { return within(r.anchorGap(), 29, 61, "distance"); }},
      {"DistanceKeepsItsLowerLimit",
       [] { return Rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {50, 0},
                       jointData("DistanceJoint", {{"jointMin", 30}, {"jointMax", 60}}), {{0, 0}, {50, 0}}); },
       [](Rig& r) { r.B().setForce({-2.4e5, 0}); },
       [](const Rig& r) { return within(r.anchorGap(), 29, 61, "distance"); }},
      // A turns at 1 rad/s; B follows at twice its angle, within +-0.2.
      {"AngleKeepsItsLimitsWithItsRatio",
       [] { return Rig(bodyData("KINEMATIC", {{"velocityAngular", 1}}), {0, 0}, bodyData("DYNAMIC"), {60, 0},
                       jointData("AngleJoint", {{"jointMin", -0.2}, {"jointMax", 0.2}, {"ratio", 2}}), {}); },
       [](Rig&) {},
       [](const Rig& r) {
         // The limits of 0.2 get 0.02 of slack. After two seconds A has turned about 2 rad, so B
         // must be near 4: a B that stood still would fail long before the end.
         return within(r.B().rotation() - 2 * r.A().rotation(), -0.22, 0.22, "B - 2 A");
       }},
      // The groove runs from anchor 1 to anchor 2, 30 long along x.
      {"LineKeepsItsGroove",
       [] { return Rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {30, 0}, jointData("LineJoint"),
                       {{0, 0}, {30, 0}}); },
       [](Rig& r) { r.B().setForce({-2.4e5, 2.4e5}); },
       [](const Rig& r) {
         // B's anchor is its centre and starts at the groove's far end, x = 30. The force pushes
         // it both sideways and back towards x = 0, so the line and its near end are both put to
         // the test.
         return both(within(r.anchorB().y, -1, 1, "off the line"), within(r.anchorB().x, -1, 31, "along it"));
       }},
      {"MotorDrivesItsRate",
       [] { return Rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {60, 0},
                       jointData("MotorJoint", {{"rate", 3}, {"ratio", 1}}), {}); },
       [](Rig&) {},
       [](const Rig& r) { return within(r.B().angularVelocity(), 2.99, 3.01, "spin"); }},
  };
}

class JointKind : public ::testing::TestWithParam<KindCase> {};

// Takes a case from its start to linked, pushed and checked on every frame, since a limit that is
// broken briefly and recovered would not show at the end.
TEST_P(JointKind, HoldsWhatItConstrains) {
  Rig rig = GetParam().make();
  rig.link();
  ASSERT_TRUE(rig.part->getConstraint());
  EXPECT_TRUE(rig.part->getConstraint()->isActing());
  GetParam().start(rig);
  rig.run(1);  // the motor reaches its rate within a step
  for (int frame = 0; frame < 120; ++frame) {
    rig.run(1);
    // An assert, not an expect: one broken frame ends the test instead of adding a failure for
    // every frame after it.
    ASSERT_TRUE(GetParam().holds(rig)) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JointKind, ::testing::ValuesIn(kindCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the joint the same starts leave every one of those limits.
TEST(JointPart, TheKindRigsMoveWithoutTheirJoint) {
  // Guards the cases themselves: if a rig stayed within its limits with no joint,
  // HoldsWhatItConstrains would prove nothing for that kind.
  for (const KindCase& c : kindCases()) {
    Rig rig = c.make();
    rig.link();
    // Linking first puts the bodies in the space; then the joint alone is taken out. The true is
    // needed, because an unforced setSpace on a part that has joined is ignored.
    rig.part->setSpace(nullptr, true);
    c.start(rig);
    bool left = false;
    // 121 frames match the single settling frame plus the 120 checked ones of the test with the
    // joint.
    for (int frame = 0; frame < 121 && !left; ++frame) {
      rig.run(1);
      left = !c.holds(rig);
    }
    EXPECT_TRUE(left) << c.name;
  }
}

// ---- creation -----------------------------------------------------------------

TEST(JointPart, AnchorsAreTheNamedPointsInEachBodysFrame) {
  // "ddp" names point 1 twice: both bodies are anchored at that level point.
  Rig rig(bodyData("DYNAMIC"), {0, 0}, bodyData("DYNAMIC"), {40, 10},
          jointData("PivotJoint", {{"ddp", Value::array({Value::array({1}), Value::array({1})})}}),
          {{0, 0}, {5, -3}}, {20, 5});
  rig.link();
  // Point 1 is (5, -3) and the joint stands at (20, 5), giving the level point (25, 2). A is at
  // the origin and keeps it; for B at (40, 10) it becomes (25 - 40, 2 - 10) = (-15, -8).
  EXPECT_EQ(rig.joint().anchorA(), rt::Point(25, 2));
  EXPECT_EQ(rig.joint().anchorB(), rt::Point(-15, -8));
  EXPECT_EQ(rig.anchorA(), rt::Point(25, 2));
  EXPECT_EQ(rig.anchorB(), rt::Point(25, 2));
  EXPECT_EQ(rig.part->getConnectedID1(), "a");
  EXPECT_EQ(rig.part->getConnectedID2(), "b");
  EXPECT_EQ(rig.part->vektBody1, rig.a);
  EXPECT_EQ(rig.part->vektBody2, rig.b);
}

TEST(JointPart, AnchorsFollowTheBodyPoseAtLinking) {
  Rig rig(bodyData("DYNAMIC"), {0, 0}, bodyData("DYNAMIC"), {40, 0}, jointData("WeldJoint"), {{0, 0}, {0, 0}},
          {20, 0});
  // Turned after construction but before linking. Had the anchor been fixed at construction, it
  // would come out as (-20, 0).
  rig.B().setRotation(std::numbers::pi / 2);
  rig.link();
  // (20, 0) is 20 left of B's centre in the world: in B's turned frame, 20 up.
  EXPECT_NEAR(rig.joint().anchorB().x, 0, 1e-9);
  EXPECT_NEAR(rig.joint().anchorB().y, 20, 1e-9);
}

TEST(JointPart, LineRunsFromAnchorOneToAnchorTwo) {
  Rig rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {0, 0}, jointData("LineJoint"), {{10, 10}, {28, 34}},
          {5, 5});
  // The joint's place shifts both points alike, to (15, 15) and (33, 39). Their difference (18,
  // 24) is kept at full length rather than as a unit vector, and that length, 30, becomes the
  // upper limit.
  EXPECT_EQ(rig.joint().direction(), rt::Point(18, 24));
  EXPECT_EQ(rig.joint().jointMin(), 0);
  EXPECT_EQ(rig.joint().jointMax(), 30);
}

TEST(JointPart, AngleAndMotorIgnoreTheirPoints) {
  for (const char* kind : {"AngleJoint", "MotorJoint"}) {
    // Indices 7 and 9 with an empty point list would get a pivot or weld refused. The record
    // carries both limits and a rate so that one set of data serves both kinds.
    const Value data = jointData(kind, {{"jointMin", 0}, {"jointMax", 1}, {"ratio", 1}, {"rate", 1},
                                        {"ddp", Value::array({Value::array({7}), Value::array({9})})}});
    // Started before the rig is built, so that warnings from construction are caught too.
    rt::TraceCapture trace;
    Rig rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {50, 0}, data, {});
    rig.link();
    ASSERT_TRUE(rig.part->getConstraint()) << kind;
    EXPECT_TRUE(rig.joint().isActing()) << kind;
    EXPECT_TRUE(trace.lines().empty()) << kind;
  }
}

// Present settings are copied, false and 0 included; absent ones keep the
// engine's own.
TEST(JointPart, SettingsAreCopiedWhenPresent) {
  const Value data = jointData("PivotJoint", {{"stiff", false}, {"frequency", 0}, {"damping", 0.25},
                                              {"maxForce", 500}, {"breakUnderError", true}, {"removeOnBreak", false}});
  Rig rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {40, 0}, data, {{0, 0}, {0, 0}}, {20, 0});
  // The spare weld must receive the same settings as the pivot, because it can take over as the
  // acting joint.
  for (const auto& joint : {rig.part->pivotJoint, rig.part->weldJoint}) {
    EXPECT_FALSE(joint->isStiff());
    EXPECT_EQ(joint->frequency(), 0);
    EXPECT_EQ(joint->damping(), 0.25);
    EXPECT_EQ(joint->maxForce(), 500);
    // This and the force-breaking flag below are absent from the data, so they must still equal
    // the engine's defaults.
    EXPECT_EQ(joint->maxError(), phys::defaults::kMaxError);
    EXPECT_EQ(joint->breaksUnderForce(), phys::defaults::kBreakUnderForce);
    EXPECT_TRUE(joint->breaksUnderError());
    EXPECT_FALSE(joint->removesOnBreak());
  }
  // The limits are given only because a distance joint without them is refused.
  Rig plain(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {40, 0}, jointData("DistanceJoint", {{"jointMin", 1},
            {"jointMax", 2}}), {{0, 0}, {0, 0}});
  EXPECT_EQ(plain.joint().isStiff(), phys::defaults::kStiff);
  EXPECT_EQ(plain.joint().frequency(), phys::defaults::kFrequency);
}

// ---- the settings at work ------------------------------------------------------

// B (mass 400) hangs 20 right of a pivot under gravity 600.
Rig hanging(std::initializer_list<std::pair<std::string, Value>> settings) {
  // The pivot is at (20, 0), between the two centres. The joint has to carry B's weight of 400 *
  // 600 = 240,000, the figure to hold any maxForce passed in against.
  return Rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {40, 0}, jointData("PivotJoint", settings),
             {{0, 0}, {0, 0}}, {20, 0}, 600);
}

// Takes the largest gap over all frames rather than the last one, since a soft joint swings back
// and may end with a small gap.
double largestGap(Rig& rig, int frames) {
  double gap = 0;
  rig.run(frames, [&] { gap = std::max(gap, rig.anchorGap()); });
  return gap;
}

TEST(JointSettings, SoftJointStretchesWhereStiffHolds) {
  Rig stiff = hanging({});
  Rig soft = hanging({{"stiff", false}, {"frequency", 2}, {"damping", 0.2}});
  stiff.link();
  soft.link();
  EXPECT_LT(largestGap(stiff, 120), 1);
  EXPECT_GT(largestGap(soft, 120), 5);
  // Two seconds of free fall at 600 would cover 1200, so a gap below 100 can only come from a
  // joint that is still pulling.
  EXPECT_LT(soft.anchorGap(), 100);  // it still pulls
}

TEST(JointSettings, MaxForceGivesWay) {
  // 1000 is a tiny share of the 240,000 weight, so B drops almost freely: about 300 in the one
  // second run here. 1e9 is far above the weight and holds.
  Rig weak = hanging({{"maxForce", 1000}});
  Rig strong = hanging({{"maxForce", 1e9}});
  weak.link();
  strong.link();
  weak.run(60);
  strong.run(60);
  EXPECT_GT(weak.anchorGap(), 50);
  EXPECT_LT(strong.anchorGap(), 0.5);
  EXPECT_TRUE(weak.part->getConstraint()->isActing());  // it gives way, it does not break
}

TEST(JointSettings, BreakingRemovesTheJointOnlyWithRemoveOnBreak) {
  for (bool remove : {true, false}) {
    Rig rig = hanging({{"maxForce", 1000}, {"breakUnderForce", true}, {"removeOnBreak", remove}});
    int heard = 0;
    // Attached to the space before linking, so a break on the very first step would be heard.
    phys::BreakListener listener([&](const std::shared_ptr<phys::Joint>& j) {
      // Adds 1 only when the broken joint is the part's current one; a report about the spare weld
      // would not count.
      heard += j == rig.part->getConstraint();
    });
    listener.setSpace(rig.space.get());
    rig.link();
    rig.run(2);
    EXPECT_EQ(heard, 1) << remove;
    // A break in the engine does not destroy the part, which goes on holding the inactive joint.
    // Calling breakConstraint() on the part is different and does destroy it.
    EXPECT_TRUE(rig.part->isAlive()) << remove;
    ASSERT_TRUE(rig.part->getConstraint()) << remove;
    EXPECT_FALSE(rig.joint().isActive()) << remove;
    // With removeOnBreak the joint leaves the space; without it the joint stays there, switched
    // off. Either way it no longer holds B.
    EXPECT_EQ(rig.joint().space(), remove ? nullptr : rig.space.get()) << remove;
    rig.run(60);
    EXPECT_GT(rig.anchorGap(), 50) << remove;  // B fell
  }
}

// ---- the pivot's spare weld and the switches --------------------------------------

TEST(PivotPart, SpareWeldWaitsBesideThePivot) {
  // Far above the 240,000 weight, so the pivot holds, and a value that can be recognised on both
  // joints.
  Rig rig = hanging({{"maxForce", 1e8}});
  rig.link();
  // Copies of the pointers, so each joint can still be checked by itself after getConstraint()
  // changes which one it returns.
  auto pivot = rig.part->pivotJoint;
  auto weld = rig.part->weldJoint;
  ASSERT_TRUE(pivot && weld);
  EXPECT_EQ(rig.part->getConstraint(), pivot);
  EXPECT_EQ(weld->kind(), phys::JointKind::Weld);
  EXPECT_EQ(weld->space(), rig.space.get());
  EXPECT_FALSE(weld->isActive());
  EXPECT_TRUE(pivot->isActive());
  EXPECT_EQ(weld->bodyA(), pivot->bodyA());
  EXPECT_EQ(weld->bodyB(), pivot->bodyB());
  EXPECT_EQ(weld->anchorA(), pivot->anchorA());
  EXPECT_EQ(weld->anchorB(), pivot->anchorB());
  EXPECT_EQ(weld->phase(), 0);
  EXPECT_EQ(weld->maxForce(), 1e8);
  rig.run(30);
  EXPECT_GT(std::fabs(rig.B().rotation()), 0.1);  // the pivot lets it swing

  // The switch comes in mid-swing. Exactly one of the two joints is active before and after it,
  // and both stay in the space.
  rig.part->switchFromPivotToWeldJoint();
  EXPECT_EQ(rig.part->getConstraint(), weld);
  EXPECT_TRUE(weld->isActive());
  EXPECT_FALSE(pivot->isActive());
  // An override reaches only the current joint, so the pivot keeps 1e8 and will still have it
  // after switching back.
  rig.part->overrideConstraintPropertyValue("maxForce", 77);
  EXPECT_EQ(weld->maxForce(), 77);
  EXPECT_EQ(pivot->maxForce(), 1e8);
  // Out of the space and back, forced: the weld stays the acting one.
  rig.part->setSpace(nullptr, true);
  // Both joints leave and rejoin together; which of them is active is kept across the move.
  EXPECT_EQ(weld->space(), nullptr);
  EXPECT_EQ(pivot->space(), nullptr);
  rig.part->setSpace(rig.space.get(), true);
  EXPECT_TRUE(weld->isActing());
  EXPECT_FALSE(pivot->isActing());

  rig.part->switchFromWeldToPivotJoint();
  EXPECT_EQ(rig.part->getConstraint(), pivot);
  EXPECT_TRUE(pivot->isActive());
  EXPECT_FALSE(weld->isActive());
  rig.part->switchFromWeldToPivotJoint();  // already the pivot: nothing
  EXPECT_EQ(rig.part->getConstraint(), pivot);
}

TEST(PivotPart, WeldHoldsTheSwitchedPairStill) {
  // Switched before the first step, while B is still unturned, so the weld has an angle of 0 to
  // hold against gravity.
  Rig rig = hanging({});
  rig.link();
  rig.part->switchFromPivotToWeldJoint();
  rig.run(60);
  EXPECT_NEAR(rig.B().rotation(), 0, 0.02);
  EXPECT_LT(rig.anchorGap(), 0.5);
}

TEST(JointPart, SwitchesDoNothingOnAWeldPart) {
  Rig rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {40, 0}, jointData("WeldJoint"), {{0, 0}, {0, 0}});
  auto weld = rig.part->getConstraint();
  rig.part->switchFromPivotToWeldJoint();
  rig.part->switchFromWeldToPivotJoint();
  EXPECT_EQ(rig.part->getConstraint(), weld);
  // A part made as a weld is reached only through getConstraint(). These two fields are filled for
  // pivot parts alone, which leaves the switches nothing to swap.
  EXPECT_EQ(rig.part->weldJoint, nullptr);
  EXPECT_EQ(rig.part->pivotJoint, nullptr);
}

TEST(JointPart, OverrideNamesASettingOfTheCurrentJoint) {
  rt::TraceCapture trace;
  Rig rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {40, 0},
          jointData("MotorJoint", {{"rate", 1}, {"ratio", 1}}), {});
  // The rig is never linked here: overrides work as soon as the joint exists.
  rig.part->overrideConstraintPropertyValue("rate", 4);
  rig.part->overrideConstraintPropertyValue("stiff", false);
  EXPECT_EQ(rig.joint().rate(), 4);
  EXPECT_FALSE(rig.joint().isStiff());
  EXPECT_TRUE(trace.lines().empty());
  // A name that is not accepted leaves one trace line and nothing else happens.
  rig.part->overrideConstraintPropertyValue("phase", 1);
  ASSERT_EQ(trace.lines().size(), 1u);
  EXPECT_EQ(trace.lines()[0], "warning: property - phase, does not exist in constraint");
}

// ---- links, space and teardown ---------------------------------------------------

TEST(JointPart, MissingBodyKeepsTheJointOutOfTheSpace) {
  Rig rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {40, 0}, jointData("PivotJoint"), {{0, 0}, {0, 0}},
          {20, 0});
  rig.part->assignBody1(rig.a);  // the second id named no body
  rig.a->setSpace(rig.space.get());
  rig.b->setSpace(rig.space.get());
  rig.part->setSpace(rig.space.get());
  EXPECT_EQ(rig.part->vektBody1, rig.a);
  EXPECT_EQ(rig.part->vektBody2, nullptr);
  // Assigning one body is enough to place its own anchor, even though the joint never joins.
  EXPECT_EQ(rig.joint().anchorA(), rt::Point(20, 0));
  EXPECT_EQ(rig.joint().space(), nullptr);
  EXPECT_EQ(rig.part->weldJoint->space(), nullptr);
  EXPECT_TRUE(rig.space->joints().empty());
}

TEST(JointPart, JoinsOnceAndMovesOnlyWhenForced) {
  // Declared before the rig, so it outlives the part that is offered to it.
  phys::Space other;
  Rig rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {40, 0}, jointData("WeldJoint"), {{0, 0}, {0, 0}});
  rig.link();
  // Once the part has joined, an unforced call is ignored, whether it names another space or none.
  rig.part->setSpace(&other);
  EXPECT_EQ(rig.joint().space(), rig.space.get());
  rig.part->setSpace(nullptr);
  EXPECT_EQ(rig.joint().space(), rig.space.get());
  rig.part->setSpace(nullptr, true);
  EXPECT_EQ(rig.joint().space(), nullptr);
}

TEST(JointPart, DestroyedPartHoldsNothingAndIgnoresEverything) {
  Rig rig = hanging({});
  rig.link();
  // Held here because the part drops its own pointers when destroyed, and the joints must be
  // checked after that.
  auto pivot = rig.part->pivotJoint;
  auto weld = rig.part->weldJoint;
  rig.part->breakConstraint();
  EXPECT_FALSE(rig.part->isAlive());
  EXPECT_EQ(rig.part->getConstraint(), nullptr);
  EXPECT_EQ(rig.part->vektBody1, nullptr);
  EXPECT_EQ(pivot->space(), nullptr);
  EXPECT_EQ(weld->space(), nullptr);
  EXPECT_EQ(pivot->bodyA(), nullptr);
  // The body must forget the joint as well, not only the joint its bodies.
  EXPECT_TRUE(rig.A().attachedJoints().empty());
  // From here each call meets a dead part, and even a forced join or a second destroy must do
  // nothing.
  rig.part->setSpace(rig.space.get(), true);
  rig.part->overrideConstraintPropertyValue("maxForce", 1);
  rig.part->switchFromPivotToWeldJoint();
  rig.part->breakConstraint();
  rig.part->destroy();
  EXPECT_TRUE(rig.space->joints().empty());
}

// A destroyed body takes its joints out of the space, and they let go of
// it: no joint steps against a body that is gone, and none comes back.
TEST(JointPart, DestroyedBodyReleasesItsJoints) {
  Rig rig = hanging({});
  rig.link();
  // A joint on the same body that belongs to no part, to show that destroying the body treats it
  // differently from the part's joints.
  auto drag = phys::makePointerDragJoint(*rig.space);
  drag->setBodyB(rig.b->getBody());
  rig.b->destroy();
  EXPECT_EQ(rig.part->pivotJoint->space(), nullptr);
  EXPECT_EQ(rig.part->pivotJoint->bodyB(), nullptr);
  EXPECT_EQ(rig.part->weldJoint->bodyB(), nullptr);
  // Only the side that was destroyed is let go; the other body stays assigned.
  EXPECT_EQ(rig.part->pivotJoint->bodyA(), rig.a->getBody());
  EXPECT_EQ(drag->space(), rig.space.get());  // the world's drag joint lets go by itself
  // Even a forced join fails now, because the joint has only one body left.
  rig.part->setSpace(rig.space.get(), true);
  EXPECT_EQ(rig.part->pivotJoint->space(), nullptr);
  rig.run(10);
  EXPECT_TRUE(rig.part->isAlive());
}

// ---- refused records ----------------------------------------------------------------

struct RefusedCase {
  const char* name;
  Value saveData;
  Points points;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedJoint : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedJoint, MakesNoJointAndNeverJoins) {
  rt::TraceCapture trace;
  // The refusal and its warning come during construction, before any body is assigned.
  Rig rig(bodyData("STATIC"), {0, 0}, bodyData("DYNAMIC"), {40, 0}, GetParam().saveData, GetParam().points);
  EXPECT_EQ(rig.part->getConstraint(), nullptr);
  EXPECT_TRUE(hasLine(trace, "Warning: joint joint "));
  // Linking goes through the same calls as for a good part, so each of them has to cope with there
  // being no joint.
  rig.link();
  EXPECT_TRUE(rig.space->joints().empty());
  rig.part->overrideConstraintPropertyValue("maxForce", 1);
  rig.part->switchFromPivotToWeldJoint();
  rig.part->destroy();
  EXPECT_FALSE(rig.part->isAlive());
}

// Each case lacks or spoils one thing. The default "ddp" names points 0 and 1, so a single point
// is already too few. NoDdp builds its record by hand because jointData always adds that key.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedJoint,
    ::testing::Values(
        RefusedCase{"DdpPastThePoints", jointData("PivotJoint"), {{0, 0}}},
        RefusedCase{"DdpBelowZero", jointData("WeldJoint", {{"ddp", Value::array({Value::array({-1}),
                                                                                  Value::array({0})})}}), {{0, 0}}},
        RefusedCase{"NoDdp", Value::object({{"subtype", "LineJoint"}, {"cuid", Value::array({"a", "b"})}}), {{0, 0}}},
        RefusedCase{"NoLimits", jointData("DistanceJoint"), {{0, 0}, {1, 1}}},
        RefusedCase{"NoRate", jointData("MotorJoint", {{"ratio", 1}}), {}},
        RefusedCase{"UnknownKind", jointData("SpringJoint"), {{0, 0}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
