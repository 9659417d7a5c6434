// The snap rule and the freeing press on a small hinge tree through the
// real physics.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "app/Global.h"
#include "app/AF.h"
#include "game/puzzle/MorvaneConnection.h"
#include "puzzle_fixture.h"
#include "runtime/display/registry.h"
#include "runtime/display/sprite.h"

namespace {

using SnapRule = SmallTree;

TEST_F(SnapRule, SnapsWithinTenUnitsAndATenthOfARadianBothInclusive) {
  struct Case {
    double dx, dy, dr;
    bool snaps;
  } cases[] = {
      {10, 0, 0, true},  {0, -10, 0, true},         {6, 8, 0, true},  {10.01, 0, 0, false},
      {0, 0, 0.1, true}, {0, 0, -0.1, true},        {0, 0, 0.1001, false},
      {0, 0, 2 * std::numbers::pi + 0.05, true},  // whole turns do not count
      {11, 0, 0, false}, {7, 7, 0.09, true},
  };
  for (const Case& c : cases) {
    body("A").unsnap();
    place("A", c.dx, c.dy, c.dr);
    body("A").update(puzzle::kGlobalFriction, puzzle::kMinSnapDistance, puzzle::kMinSnapRotation);
    EXPECT_EQ(body("A").isSnapped(), c.snaps) << c.dx << ", " << c.dy << ", " << c.dr;
    if (c.snaps) {
      EXPECT_EQ(engine("A").position(), body("A").getSnapPosition());
      EXPECT_EQ(engine("A").rotation(), body("A").getSnapRotation());
      EXPECT_TRUE(engine("A").isStatic());
    } else {
      EXPECT_TRUE(engine("A").isDynamic());
    }
  }
}

TEST_F(SnapRule, AHeldPartSnapsInTheFirstFrameAfterItsRelease) {
  place("A", 3, 0);
  picture("A").onMouseDown();
  frame();
  EXPECT_FALSE(body("A").isSnapped());
  picture("A").onMouseUp();
  frame();
  EXPECT_TRUE(body("A").isSnapped());
}

TEST_F(SnapRule, APartSnapsOnlyOnAFixedParentAndInTheSameFrameAfterIt) {
  place("A", 30, 0);
  place("B", 1, 0);
  frame();
  EXPECT_FALSE(body("B").isSnapped()) << "its parent is free";
  place("A", 1, 0);
  frame();
  // A comes first in the body list: B already sees it fixed.
  EXPECT_TRUE(body("A").isSnapped());
  EXPECT_TRUE(body("B").isSnapped());
}

TEST_F(SnapRule, AHeldChildOrAncestorBlocksButAHeldGrandchildDoesNot) {
  snapAll();
  struct Case {
    const char* held;
    const char* tested;
    bool snaps;
  } cases[] = {{"B", "A", false}, {"D", "A", true}, {"A", "B", false}, {"A", "D", false}, {"C", "B", true}};
  for (const Case& c : cases) {
    for (const char* name : {"A", "B", "C", "D"}) body(name).snap();
    body(c.tested).unsnap();
    place(c.tested, 1, 0);
    picture(c.held).onMouseDown();
    body(c.tested).update(puzzle::kGlobalFriction, puzzle::kMinSnapDistance, puzzle::kMinSnapRotation);
    EXPECT_EQ(body(c.tested).isSnapped(), c.snaps) << c.held << " held, " << c.tested << " tested";
    picture(c.held).onMouseUp();
  }
}

TEST_F(SnapRule, HingesToFixedNeighboursRestWhileTheirPartIsFixed) {
  body("A").snap();
  EXPECT_FALSE(joints["RA"]->isActive()) << "root and A are both fixed";
  EXPECT_TRUE(joints["AB"]->isActive()) << "B still swings";
  body("B").snap();
  EXPECT_FALSE(joints["AB"]->isActive());
  body("A").unsnap();
  EXPECT_TRUE(joints["RA"]->isActive());
  EXPECT_TRUE(joints["AB"]->isActive());
  EXPECT_TRUE(engine("A").isDynamic());
}

// The end of a level fades every hinge picture out, a tenth a frame; one
// whose joint still works fades back in, one whose joint rests stays out.
TEST_F(SnapRule, AHingeFadesBackInAfterTheEndOnlyWhileItsJointStillWorks) {
  rt::Registry::global().registerClass("TestHingePin", [] {
    auto pin = rt::Sprite::create();
    pin->graphics().beginFill(0x808080);
    pin->graphics().drawCircle(0, 0, 4);
    pin->graphics().endFill();
    return pin;
  });
  body("A").snap();  // the root's hinge rests, B's still works
  const auto layer = rt::Sprite::create();
  struct Case {
    const char* joint;
    bool backIn;
  } cases[] = {{"RA", false}, {"AB", true}};
  for (const Case& c : cases) {
    MorvaneConnection hinge(layer, "TestHingePin", joints[c.joint], 1);
    hinge.show();
    hinge.update();
    EXPECT_EQ(hinge.getAlpha(), 1) << c.joint << ": opaque during play, resting or not";
    hinge.transitionOut();
    std::vector<double> alpha;
    for (int i = 0; i < 30; ++i) {
      hinge.update();
      alpha.push_back(hinge.getAlpha());
    }
    EXPECT_NEAR(alpha[0], 0.9, 1e-9) << c.joint;
    EXPECT_NEAR(alpha[4], 0.5, 1e-9) << c.joint << ": the fade-out comes first";
    EXPECT_LE(*std::min_element(alpha.begin(), alpha.end()), 1e-9) << c.joint << ": out completely";
    if (c.backIn) {
      EXPECT_NEAR(alpha.back(), 1, 0.1) << c.joint << ": a working joint's hinge fades back in";
      EXPECT_GE(alpha.back(), 1 - 1e-9) << c.joint;
    } else {
      EXPECT_LE(alpha.back(), 1e-9) << c.joint << ": a resting joint's hinge stays out";
    }
    EXPECT_EQ(alpha[25], alpha.back()) << c.joint << ": and then stays";
    hinge.destroy();
  }
}

TEST_F(SnapRule, FreeADampsVelocitiesEveryFrameEvenWhileHeld) {
  place("A", 50, 0);
  picture("A").onMouseDown();
  engine("A").setVelocity({100, -50});
  engine("A").setAngularVelocity(2);
  body("A").update(0.6, 10, 0.1);
  EXPECT_NEAR(engine("A").velocity().x, 60, 1e-9);
  EXPECT_NEAR(engine("A").velocity().y, -30, 1e-9);
  EXPECT_NEAR(engine("A").angularVelocity(), 1.2, 1e-9);
}

TEST_F(SnapRule, AFreePartClicksAtEachTurnOfMoreThanFortyFiveDegreesSinceTheLastClick) {
  place("A", 50, 0);  // far from its place: it never snaps
  hearEffects();
  // 0.7 degrees a frame from its start angle, a whole turn and back: a
  // click every 65 frames (45.5 degrees), the first turn of more than 45.
  std::vector<int> clicks;
  auto turnTo = [&](int frame) {
    engine("A").setRotation(frame * 0.7 * std::numbers::pi / 180);
    const size_t before = effectsHeard().size();
    body("A").update(puzzle::kGlobalFriction, puzzle::kMinSnapDistance, puzzle::kMinSnapRotation);
    if (effectsHeard().size() > before) clicks.push_back(frame);
  };
  for (int frame = 1; frame <= 514; ++frame) turnTo(frame);
  EXPECT_EQ(clicks, (std::vector<int>{65, 130, 195, 260, 325, 390, 455})) << "seven clicks in a whole turn";
  clicks.clear();
  for (int frame = 513; frame >= 0; --frame) turnTo(frame);
  EXPECT_EQ(clicks, (std::vector<int>{390, 325, 260, 195, 130, 65, 0})) << "and back, from the last click's angle";
  for (const auto& name : effectsHeard()) EXPECT_EQ(name, "RotateClick2");
}

TEST_F(SnapRule, UnderTheFreezeSwitchAReleasedPartStopsWhereItIs) {
  Global::makeStaticNonDragged = true;
  for (const char* name : {"B", "C", "D"}) place(name, 40, 0);
  place("A", 40, 0);
  frame();
  EXPECT_TRUE(body("A").isStatic());
  EXPECT_FALSE(body("A").isSnapped());
  // A frozen part is a fixed parent: its child snaps onto it.
  place("B", 1, 0);
  frame();
  EXPECT_TRUE(body("B").isSnapped());
  // A held part is never frozen, and a frozen one thaws while held.
  picture("C").onMouseDown();
  frame();
  EXPECT_FALSE(body("C").isStatic());
  Global::makeStaticNonDragged = false;
}

class Freeing : public SmallTree {
 protected:
  void TearDown() override { Global::unStaticPreviousBranch = true; }
  std::string snappedOnes() {
    std::string s;
    for (const char* name : {"A", "B", "C", "D"})
      if (body(name).isSnapped()) s += name;
    return s;
  }
};

TEST_F(Freeing, APressFreesTheParentsSubtreeOrTheOwnOne) {
  struct Case {
    const char* pressed;
    bool previousBranch;
    const char* stillSnapped;
  } cases[] = {
      {"B", true, ""},      // parent A is movable: A and all below it
      {"D", true, "AC"},    // parent B: B and D
      {"A", true, ""},      // parent is the root: A's own subtree
      {"C", true, ""},      // sibling of B: A's subtree
      {"B", false, "AC"},   // only B's own subtree
      {"C", false, "ABD"},
  };
  for (const Case& c : cases) {
    snapAll();
    Global::unStaticPreviousBranch = c.previousBranch;
    body(c.pressed).onBodyClickedInPhysicsWorld();
    EXPECT_EQ(snappedOnes(), c.stillSnapped) << c.pressed << (c.previousBranch ? "" : " (own subtree)");
    EXPECT_TRUE(picture(c.pressed).isDragged());
    EXPECT_TRUE(engine(c.pressed).isDynamic()) << "the world grabs it in the same press";
    picture(c.pressed).onMouseUp();
  }
}

TEST_F(Freeing, AFreedPartSwingsOnAllItsHingesAgain) {
  snapAll();
  body("A").onBodyClickedInPhysicsWorld();
  for (const char* j : {"RA", "AB", "AC", "BD"}) EXPECT_TRUE(joints[j]->isActive()) << j;
  for (const char* name : {"A", "B", "C", "D"}) EXPECT_TRUE(engine(name).isDynamic()) << name;
}

TEST_F(Freeing, AParentCannotSnapBackWhileTheChildThatFreedItIsHeld) {
  snapAll();
  body("B").onBodyClickedInPhysicsWorld();
  frame();
  EXPECT_FALSE(body("A").isSnapped());
  picture("B").onMouseUp();
  frame();
  EXPECT_TRUE(body("A").isSnapped());
  EXPECT_TRUE(body("B").isSnapped());
}

TEST_F(SmallTree, WeighsEveryPartTwoAndItsLightMaterialHalfOfThat) {
  const double massUnderDefault = 40 * 40 * 1.0;  // the box under the default density
  const auto& b = body("A");
  EXPECT_NEAR(b.getDefaultMaterial()->density(), 2 / massUnderDefault, 1e-12);
  EXPECT_NEAR(b.getLightMaterial()->density(), 1 / massUnderDefault, 1e-12);
}

TEST_F(SmallTree, AMasslessPartKeepsItsMaterialsWithAWarning) {
  auto engineBody = phys::Body::create(phys::BodyType::Dynamic, {0, 0});
  engineBody->setSpace(&space);
  ASSERT_FALSE(engineBody->mass() > 0 && engineBody->shapes().empty()) << "a body without shapes must weigh nothing";
  auto part = std::make_shared<TestBodyPart>(engineBody, "empty");
  auto m = phys::Material::create();
  trace.clear();
  MorvaneBody b(part, m, m, m, m);
  EXPECT_EQ(b.getDefaultMaterial(), m);
  ASSERT_EQ(trace.lines().size(), 1u);
  EXPECT_EQ(trace.lines()[0].rfind("warning: ", 0), 0u);
}

TEST_F(SmallTree, APressLightensThePartsBelowAndTheReleaseGivesTheTreeTheLastPartsDefault) {
  auto materialOf = [&](const char* name) { return engine(name).shapes().front()->material().get(); };
  const auto rootMaterial = materialOf("R");
  picture("B").onMouseDown();
  EXPECT_EQ(materialOf("D"), body("B").getLightMaterial().get()) << "the part below the pressed one is light";
  EXPECT_NEAR(engine("D").mass(), 1, 1e-9);
  for (const char* name : {"A", "B", "C"}) EXPECT_EQ(materialOf(name), body(name).getDefaultMaterial().get()) << name << " is not below it";
  // Every part hears a release on the stage, in the world's order: each
  // spreads its own default over the tree, so the last one's stays.
  for (const char* name : {"A", "B", "C", "D"}) picture(name).onMouseUp();
  for (const char* name : {"A", "B", "C", "D"}) {
    EXPECT_EQ(materialOf(name), body("D").getDefaultMaterial().get()) << name << " after the release";
    EXPECT_NEAR(engine(name).mass(), 2, 1e-9) << name;
  }
  EXPECT_EQ(materialOf("R"), rootMaterial) << "the root keeps its own";
}

// The physics world's press handler finds the callback on the engine body,
// which outlives the snap body until the level is cleared.
TEST_F(SmallTree, ATornDownPartLeavesNoPressCallbackOnItsEngineBody) {
  using Callback = std::function<void()>;
  const Callback* press = engine("A").userData().get<Callback>("onBodyClickedInPhysicsWorld");
  ASSERT_TRUE(press && *press);
  (*press)();
  EXPECT_TRUE(picture("A").isDragged()) << "the callback presses the part";
  picture("A").onMouseUp();
  body("A").destroy();
  EXPECT_FALSE(engine("A").userData().has("onBodyClickedInPhysicsWorld")) << "a press would reach a torn-down part";
}

TEST(BottomBranch, FollowsTheParentsToTheRoot) {
  ConnectionBranch root, child, grandchild;
  child.from = &root;
  grandchild.from = &child;
  EXPECT_EQ(root.getBottomBranch(), &root);
  EXPECT_EQ(grandchild.getBottomBranch(), &root);
}

}  // namespace
