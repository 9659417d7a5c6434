// The body part: save-data settings, shapes from records (decomposition, the
// stand-in square, refused geometry), re-centring, materials by name, the
// per-frame force and damping, space membership, record bookkeeping and
// teardown. Textures are in texture_part_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "part_fixture.h"
#include "physics/polygon.h"
#include "physics/shape.h"
#include "physics/space.h"
#include "runtime/trace.h"

namespace {

using namespace partfixture;

// One frame at 60 per second, in seconds, so 60 steps make one second of simulated time.
constexpr double kDt = 1.0 / 60;

// Adds up the convex pieces of one record. The sum equals the area of the outline only if the
// pieces neither overlap nor leave gaps.
double shapeArea(const VektShapeRecord& record) {
  double a = 0;
  for (const auto& s : record.shapeList) a += s->area();
  return a;
}

// ---- save data ----------------------------------------------------------

struct TypeCase {
  const char* text;
  phys::BodyType type;
};
// GoogleTest finds this by argument type and uses it to name the parameter in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class BodyTypeFromSaveData : public ::testing::TestWithParam<TypeCase> {};

TEST_P(BodyTypeFromSaveData, MapsTheText) {
  auto body = makeBody(0, 0, Value::object({{"bodyType", GetParam().text}}));
  EXPECT_EQ(body->getBody()->type(), GetParam().type);
}

// The match is exact and case-sensitive: lower-case "static" and the empty text both fall back to
// Dynamic.
INSTANTIATE_TEST_SUITE_P(Texts, BodyTypeFromSaveData,
                         ::testing::Values(TypeCase{"DYNAMIC", phys::BodyType::Dynamic},
                                           TypeCase{"KINEMATIC", phys::BodyType::Kinematic},
                                           TypeCase{"STATIC", phys::BodyType::Static},
                                           TypeCase{"static", phys::BodyType::Dynamic},
                                           TypeCase{"", phys::BodyType::Dynamic}));

// The cut goes toward zero, not down: 2.7 becomes 2, -3.9 becomes -3 and -0.5 becomes 0.
TEST(BodyPart, StartVelocitiesAreCutToWholeNumbers) {
  auto body = makeBody(0, 0, Value::object({{"velocityX", 2.7}, {"velocityY", -3.9}, {"velocityAngular", -0.5}}));
  EXPECT_EQ(body->getBody()->velocity(), rt::Point(2, -3));
  EXPECT_EQ(body->getBody()->angularVelocity(), 0);
  // Without save data the body is dynamic and at rest, and asks for no per-frame update.
  auto plain = makeBody(0, 0);
  EXPECT_EQ(plain->getBody()->type(), phys::BodyType::Dynamic);
  EXPECT_EQ(plain->getBody()->velocity(), rt::Point(0, 0));
  EXPECT_FALSE(plain->doesNeedUpdate());
}

// ---- shapes -------------------------------------------------------------

TEST(BodyPart, ConcavePolygonGivesConvexPiecesWithTheBodysFilter) {
  auto body = makeBody(0, 0, Value::object({{"collisionGroup", 4}, {"collisionMask", -5}}));
  // An L of area 30 * 10 + 10 * 20 = 500. The inner corner at (10, 10) makes it concave, so at
  // least two convex pieces are needed.
  const Points ell{{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}};
  addPoly(*body, ell, "ell", 5, 7);
  const auto& record = body->getPartList().at(0);
  ASSERT_GE(record.shapeList.size(), 2u);
  EXPECT_NEAR(shapeArea(record), phys::area(ell), 1e-9);
  for (const auto& shape : record.shapeList) {
    EXPECT_TRUE(phys::isConvex(shape->vertices()));
    EXPECT_EQ(shape->filter(), phys::Filter(4, -5));
    EXPECT_EQ(shape->body(), body->getBody());
  }
  // Moved by the record's offset.
  EXPECT_NEAR(body->getBody()->bounds().left, 5, 1e-9);
  // The outline starts at 0 on both axes, so the bounds begin at the offset itself, 5 and 7.
  EXPECT_NEAR(body->getBody()->bounds().top, 7, 1e-9);
  // The record keeps the six points of the outline as given, not the vertices of the pieces.
  EXPECT_EQ(record.partPoints->size(), ell.size());
  EXPECT_EQ(record.uniqueID, "ell");
  EXPECT_TRUE(record.used);
}

TEST(BodyPart, CrossingPolygonBecomesTheSquareWithItsTrace) {
  rt::TraceCapture trace;
  auto body = makeBody(0, 0);
  addPoly(*body, {{0, 0}, {40, 40}, {40, 0}, {0, 40}}, "bowtie");
  const auto& record = body->getPartList().at(0);
  ASSERT_EQ(record.shapeList.size(), 1u);
  EXPECT_NEAR(record.shapeList[0]->area(), 100 * 100, 1e-9);
  EXPECT_EQ(record.shapeList[0]->bounds(), (phys::Bounds{-50, -50, 50, 50}));
  EXPECT_TRUE(hasLine(trace, "Error: can't have intersecting polygon. Fix polygon and reload"));
}

// Geometry without area would reach the engine as NaN mass or an assertion:
// it is refused with a warning, and the rest of the body loads.
struct RefusedCase {
  const char* name;
  bool circle;
  Points points;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedGeometry : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedGeometry, KeepsTheRecordWithoutShapes) {
  rt::TraceCapture trace;
  auto body = makeBody(0, 0);
  if (GetParam().circle)
    addCircle(*body, GetParam().points, "bad");
  else
    addPoly(*body, GetParam().points, "bad");
  // A valid triangle follows the bad record to show that loading goes on after a refusal.
  addPoly(*body, {{0, 0}, {10, 0}, {10, 10}}, "good");
  body->align();
  // The refused record keeps its place in the list, so the good one is still at index 1.
  ASSERT_EQ(body->getPartList().size(), 2u);
  EXPECT_TRUE(body->getPartList()[0].shapeList.empty());
  EXPECT_EQ(body->getPartList()[1].shapeList.size(), 1u);
  EXPECT_TRUE(hasLine(trace, "Warning: shape record bad "));
  EXPECT_FALSE(hasLine(trace, "Error: can't have intersecting polygon"));
  // The triangle alone counts: 10 * 10 / 2 = 50 at the default density of 1.
  EXPECT_NEAR(body->getBody()->mass(), 50, 1e-9);
  EXPECT_TRUE(std::isfinite(body->getBody()->position().x));
}

// The first circle's rim lies 0.9 from its centre, which is cut to a radius of 0; the second has
// no rim point at all. The polygons fail through a repeated point, zero area and a coordinate that
// is no number.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedGeometry,
    ::testing::Values(RefusedCase{"CircleUnderOneUnit", true, {{5, 5}, {5.9, 5}}},
                      RefusedCase{"CircleWithoutRim", true, {{5, 5}}},
                      RefusedCase{"TwoDistinctPoints", false, {{0, 0}, {10, 0}, {0, 0}}},
                      RefusedCase{"AllOnOneLine", false, {{0, 0}, {10, 0}, {20, 0}}},
                      RefusedCase{"NotANumber", false, {{0, 0}, {10, 0}, {NAN, 10}}}));

TEST(BodyPart, CircleRadiusIsCutAndCentredOnTheRecord) {
  auto body = makeBody(100, 50);
  // The rim lies 10.9 from the centre point and the radius is cut to 10. The centre (30, 40)
  // serves only to measure that distance: the shape itself sits at offset (0, 0).
  addCircle(*body, {{30, 40}, {40.9, 40}}, "wheel");
  const auto& shape = body->getPartList().at(0).shapeList.at(0);
  EXPECT_EQ(shape->kind(), phys::ShapeKind::Circle);
  EXPECT_EQ(shape->radius(), 10);
  EXPECT_EQ(shape->offset(), rt::Point(0, 0));
  // The centre of mass is already at the body's origin, so aligning has nothing to move.
  body->align();
  EXPECT_EQ(body->getBody()->position(), rt::Point(100, 50));
}

// ---- re-centring ----------------------------------------------------------

TEST(BodyPart, FreeShapeIsRecentredWithoutMovingInTheWorld) {
  auto body = makeBody(100, 100);
  // A 10 x 10 square whose centre lies 5 to the right of the record.
  addPoly(*body, {{0, -5}, {10, -5}, {10, 5}, {0, 5}}, "sq");
  const phys::Bounds before = body->getBody()->bounds();
  // Aligning moves the body onto its centre of mass and shifts the shapes back by as much. Here
  // the body goes from 100 to 105 and the offset becomes -5, so the bounds stay the same.
  body->align();
  EXPECT_NEAR(body->getBodyOffsetX(), -5, 1e-9);
  EXPECT_NEAR(body->getBodyOffsetY(), 0, 1e-9);
  EXPECT_NEAR(body->getBody()->position().x, 105, 1e-9);
  EXPECT_EQ(body->getBody()->bounds(), before);
  // Two start positions are kept: the engine body's, which follows the re-centring, and the part's
  // own, which stays where the part was made.
  EXPECT_EQ(body->getBodyInitPosition(), rt::Point(105, 100));
  EXPECT_EQ(body->getInitPosition(), rt::Point(100, 100));
  // Record point + record offset + body offset: the shape in the body's frame.
  double left = 1e9;
  for (rt::Point v : body->getPartList()[0].shapeList[0]->vertices()) left = std::min(left, v.x);
  EXPECT_NEAR(left, (*body->getPartList()[0].partPoints)[0].x + body->getBodyOffsetX(), 1e-9);
}

TEST(BodyPart, NestedGroupsAddUpTheirOffsets) {
  // A group body starts at (0, 0); records come with their own positions.
  auto body = makeBody(0, 0);
  addPoly(*body, {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, "inner", 20, 0);
  // The only shape is centred at 20, so the body moves to 20 and the offset is -20.
  body->align();  // after the inner group
  EXPECT_NEAR(body->getBodyOffsetX(), -20, 1e-9);
  // Adding after an align has to take the current offset into account: in the body's frame the new
  // centre is 40 - 20 = 20, which is 40 in the level.
  addPoly(*body, {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, "outer", 40, 0);
  // The new shape lies at its level place although the body has moved.
  EXPECT_NEAR(body->getBody()->bounds().right, 45, 1e-9);
  body->align();  // after the outer group
  // Two equal squares centred at 20 and 40 balance at 30. The offset is the total from the start,
  // -30, not just the last move of -10; the inner square still begins at 20 - 5 = 15.
  EXPECT_NEAR(body->getBody()->position().x, 30, 1e-9);
  EXPECT_NEAR(body->getBodyOffsetX(), -30, 1e-9);
  EXPECT_NEAR(body->getBody()->bounds().left, 15, 1e-9);
}

// With no shapes there is no mass to simulate, so align locks the body's movement and rotation
// instead of re-centring it.
TEST(BodyPart, BodyWithoutShapesIsPinned) {
  phys::Space space;
  space.setGravity({0, 600});
  auto body = makeBody(10, 20);
  body->align();
  EXPECT_FALSE(body->getBody()->allowsTranslation());
  EXPECT_FALSE(body->getBody()->allowsRotation());
  EXPECT_EQ(body->getBodyOffsetX(), 0);
  EXPECT_EQ(body->getBodyOffsetY(), 0);
  body->setSpace(&space);
  // Half a second under this gravity would carry a free body about 75 units down, so an unlocked
  // one could not pass the check.
  for (int i = 0; i < 30; ++i) space.step(kDt);
  EXPECT_EQ(body->getBody()->position(), rt::Point(10, 20));
}

// ---- materials ------------------------------------------------------------

// Names are offered in the material list's order: the body's own name
// overwrites every shape, so a record's own name survives only when it
// comes later.
struct MaterialCase {
  const char* name;
  std::vector<std::string> order;
  // The density the "soft" record, which names rubber itself, must end with: 2 for wood or 5 for
  // rubber.
  double expectedRecordDensity;
};
void PrintTo(const MaterialCase& c, std::ostream* os) { *os << c.name; }

class MaterialsByName : public ::testing::TestWithParam<MaterialCase> {};

TEST_P(MaterialsByName, FollowTheListOrder) {
  auto wood = phys::Material::create(2, 1, 0, 0, 1);
  auto rubber = phys::Material::create(5, 1, 0, 0, 1);
  auto body = makeBody(0, 0, Value::object({{"materialName", "wood"}}));
  addPoly(*body, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, "plain");
  addPoly(*body, {{20, 0}, {30, 0}, {30, 10}, {20, 10}}, "soft", 0, 0, Value::object({{"materialName", "rubber"}}));
  body->align();
  for (const auto& name : GetParam().order) body->tryToAssignMaterial(name == "wood" ? wood : rubber, name);
  // The "plain" record has no material name of its own, so rubber must never reach it, in whatever
  // order the names come.
  EXPECT_EQ(body->getPartList()[0].shapeList[0]->material(), wood);
  EXPECT_EQ(body->getPartList()[1].shapeList[0]->material()->density(), GetParam().expectedRecordDensity);
  // The mass follows at once.
  EXPECT_NEAR(body->getBody()->mass(), 100 * 2 + 100 * GetParam().expectedRecordDensity, 1e-9);
}

// In the last order wood comes round again after rubber and must not overwrite it: offering a list
// twice leaves the records' own materials in place.
INSTANTIATE_TEST_SUITE_P(Orders, MaterialsByName,
                         ::testing::Values(MaterialCase{"RubberFirst", {"rubber", "wood"}, 2},
                                           MaterialCase{"RubberLater", {"wood", "rubber"}, 5},
                                           MaterialCase{"WoodOfferedAgain", {"wood", "rubber", "wood"}, 5}));

TEST(BodyPart, OverridesReachEveryShape) {
  auto body = makeBody(0, 0, Value::object({{"collisionGroup", 2}}));
  addPoly(*body, {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}}, "ell");
  addCircle(*body, {{0, 0}, {5, 0}}, "dot", 50, 0);
  auto heavy = phys::Material::create(3, 1, 0, 0, 1);
  body->overrideMaterial(heavy);
  // The override replaces the group 2 that the shapes took from the save data, on the pieces of
  // the L as well as on the circle.
  body->overrideInteractionFilters(8, 16);
  for (const auto& shape : body->getBody()->shapes()) {
    EXPECT_EQ(shape->material(), heavy);
    EXPECT_EQ(shape->filter(), phys::Filter(8, 16));
  }
  // The L gives 3 * 500 = 1500. The circle's area is asked of its shape, so the check does not
  // depend on how the engine computes it.
  EXPECT_NEAR(body->getBody()->mass(), 3 * (phys::area({{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}}) +
                                            body->getPartList()[1].shapeList[0]->area()),
              1e-6);
}

// ---- per frame ------------------------------------------------------------

struct Rig {
  Rig() { space.setGravity({0, 600}); }
  // The step comes before the update, so a force set by update acts in the next step, and damping
  // applies to the velocity the step has just produced. Only the given body is updated, but the
  // step moves every body in the space.
  void run(VektPartBody& body, int frames = 60) {
    for (int i = 0; i < frames; ++i) {
      space.step(kDt);
      body.update();
    }
  }
  phys::Space space;
};

TEST(BodyPart, ExtraForceCancelsGravity) {
  Rig rig;
  // gravityForceY is a factor on gravity: -1 gives a force equal and opposite to the weight. The
  // other body has the switch on but no factor, so its force stays zero.
  auto floating = squareBody(0, 0, 10, Value::object({{"gravityForce", true}, {"gravityForceY", -1}}));
  auto falling = squareBody(100, 0, 10, Value::object({{"gravityForce", true}}));
  EXPECT_TRUE(floating->doesNeedUpdate());
  floating->setSpace(&rig.space);
  falling->setSpace(&rig.space);
  floating->update();  // the first frame's force is in place before the first step
  rig.run(*floating);
  falling->update();
  EXPECT_EQ(falling->getBody()->force(), rt::Point(0, 0));
  EXPECT_NEAR(floating->getBody()->position().y, 0, 1e-6);
  // Free fall at 600 for one second covers about 300 units; 100 leaves ample room for the
  // integration method.
  EXPECT_GT(falling->getBody()->position().y, 100);
  // The extra force is worked out from the space's current gravity at each update, so it vanishes
  // once gravity is zero.
  rig.space.setGravity({0, 0});
  floating->update();
  EXPECT_EQ(floating->getBody()->force(), rt::Point(0, 0));
}

TEST(BodyPart, VelocityDampingPerAxis) {
  Rig rig;
  rig.space.setGravity({0, 0});
  // The XY factor covers an axis that has none of its own. X falls back to 0.9, giving 100 * 0.9 =
  // 90, while Y has its own factor of 1 and keeps 100. R turns the spin of 4 into 2.
  const Value damped = Value::object(
      {{"frictionVelocityCoeff", true}, {"frictionVelocityCoeffXY", 0.9}, {"frictionVelocityCoeffY", 1},
       {"frictionVelocityCoeffR", 0.5}, {"velocityX", 100}, {"velocityY", 100}, {"velocityAngular", 4}});
  auto body = squareBody(0, 0, 10, damped);
  body->setSpace(&rig.space);
  rig.run(*body, 1);
  EXPECT_NEAR(body->getBody()->velocity().x, 90, 1e-9);
  EXPECT_NEAR(body->getBody()->velocity().y, 100, 1e-9);
  EXPECT_NEAR(body->getBody()->angularVelocity(), 2, 1e-9);

  // Without the switch, the factors do nothing.
  const Value off = Value::object({{"frictionVelocityCoeffXY", 0.5}, {"frictionVelocityCoeffR", 0.5}, {"velocityX", 100}});
  auto plain = squareBody(0, 0, 10, off);
  EXPECT_FALSE(plain->doesNeedUpdate());
  plain->setSpace(&rig.space);
  rig.run(*plain, 1);
  EXPECT_NEAR(plain->getBody()->velocity().x, 100, 1e-9);
}

TEST(BodyPart, UpdateOutOfTheSpaceAndAfterDestroy) {
  auto body = squareBody(0, 0, 10, Value::object({{"frictionVelocityCoeff", true}, {"velocityX", 10},
                                                  {"frictionVelocityCoeffX", 0.5}}));
  // The result tells whether the part is still alive, not whether anything was done: true outside
  // a space, false after destroy.
  EXPECT_TRUE(body->update());
  EXPECT_EQ(body->getBody()->velocity().x, 10);  // not in a space: nothing
  body->destroy();
  EXPECT_FALSE(body->update());
  EXPECT_EQ(body->getBody(), nullptr);
  EXPECT_FALSE(body->isAlive());
}

// ---- space membership and the start pose ------------------------------------

TEST(BodyPart, SetSpaceJoinsOnceAndMovesOnlyWhenForced) {
  // The spaces are declared before the body, so they are destroyed after it.
  phys::Space a, b;
  auto body = squareBody(0, 0, 10);
  body->setSpace(nullptr);
  EXPECT_EQ(body->getBody()->space(), nullptr);
  body->setSpace(&a);
  EXPECT_EQ(body->getBody()->space(), &a);
  // Without the second argument a body that already has a space stays there, whether it is offered
  // another space or null.
  body->setSpace(&b);
  EXPECT_EQ(body->getBody()->space(), &a);
  body->setSpace(nullptr);
  EXPECT_EQ(body->getBody()->space(), &a);
  body->setSpace(&b, true);
  EXPECT_EQ(body->getBody()->space(), &b);
  // Forcing null is the way to take the body out of its space without destroying it.
  body->setSpace(nullptr, true);
  EXPECT_EQ(body->getBody()->space(), nullptr);
  body->destroy();
  body->setSpace(&a, true);  // nothing, and no crash
}

TEST(BodyPart, ResetPutsTheBodyBackAtRest) {
  auto body = squareBody(10, 20, 10, Value::object({{"velocityX", 5}}));
  body->getBody()->setPosition({50, 60});
  body->getBody()->setRotation(1);
  // Reset restores the start pose but not the start velocity: the 5 from the save data is gone and
  // the body rests.
  body->resetInitPosition();
  EXPECT_EQ(body->getBody()->position(), rt::Point(10, 20));
  EXPECT_EQ(body->getBody()->rotation(), 0);
  EXPECT_EQ(body->getBody()->velocity(), rt::Point(0, 0));
  body->getBody()->setRotation(0.5);
  // Takes the present pose as the new start pose, so the later reset returns to a rotation of 0.5
  // instead of 0.
  body->setInitPosition();
  body->getBody()->setRotation(2);
  body->resetInitPosition();
  EXPECT_EQ(body->getBody()->rotation(), 0.5);
}

// ---- record bookkeeping ---------------------------------------------------

TEST(BodyPart, RecordsAreFoundChangedAndRemoved) {
  auto body = makeBody(0, 0);
  addPoly(*body, {{0, 0}, {10, 0}, {10, 10}}, "a");
  addPoly(*body, {{20, 0}, {30, 0}, {30, 10}}, "b");
  addCircle(*body, {{0, 0}, {4, 0}}, "c", 50, 50);
  EXPECT_EQ(body->findPart("b"), 1);
  EXPECT_EQ(body->findPart("zz"), -1);
  // The text is compared with a mark kept for the record, which is "b-m" here and not the id "b".
  EXPECT_FALSE(body->isPartChanged(1, "b-m"));
  EXPECT_TRUE(body->isPartChanged(1, "other"));

  // Reloading works by mark and sweep: clear all marks, mark what is still wanted, then remove the
  // rest. Here "a" and "c" are marked, so "b" goes and "c" moves from index 2 to 1.
  body->setPartsUnused();
  body->setPartUsed(0);
  body->setPartUsed();  // the last one
  body->removeUnusedParts();
  ASSERT_EQ(body->getPartList().size(), 2u);
  EXPECT_EQ(body->getPartList()[0].uniqueID, "a");
  EXPECT_EQ(body->getPartList()[1].uniqueID, "c");
  // Removing a record must take its shapes off the engine body too, or they would go on colliding
  // without an owner.
  EXPECT_EQ(body->getBody()->shapes().size(), 2u);

  body->removePart(0);
  body->removePart(5);  // out of range: nothing
  ASSERT_EQ(body->getPartList().size(), 1u);
  EXPECT_EQ(body->getBody()->shapes().size(), 1u);
  EXPECT_EQ(body->getBody()->shapes()[0]->kind(), phys::ShapeKind::Circle);
}

TEST(BodyPart, RecordKeepsADeepCopyOfItsSaveData) {
  const Value own = Value::object({{"materialName", "ice"}, {"list", Value::array({1, 2})}});
  auto body = makeBody(0, 0);
  addPoly(*body, {{0, 0}, {10, 0}, {10, 10}}, "a", 0, 0, own);
  // own is const, but that protects only the handle: the object behind it can still change.
  // Changing the nested list shows that the copy goes all the way down; a shallow copy would have
  // 3 entries.
  own.get("list").push(3);
  own.set("materialName", "steel");
  EXPECT_EQ(body->getPartList()[0].saveData.get("materialName").toText(), "ice");
  EXPECT_EQ(body->getPartList()[0].saveData.get("list").size(), 2u);
}

// Save data that holds itself: the record's copy holds itself too, and is
// released however the record goes (the sanitizer build's leak check fails
// this test when a copy is kept alive by its own cycle).
TEST(BodyPart, ACyclicSaveDataCopyIsReleasedWithItsRecord) {
  const Value self = Value::object({{"materialName", "ice"}});
  self.set("self", self);
  // The four ways a record can go: removed by index, swept as unused, destroyed with its body, or
  // dropped when the body's last owner lets go.
  const std::function<void(VektPartBody&)> ends[] = {
      [](VektPartBody& b) { b.removePart(0); },
      [](VektPartBody& b) {
        b.setPartsUnused();
        b.removeUnusedParts();
      },
      [](VektPartBody& b) { b.destroy(); },
      [](VektPartBody&) {},  // dropped as it is
  };
  for (const auto& end : ends) {
    auto body = makeBody(0, 0);
    addPoly(*body, {{0, 0}, {10, 0}, {10, 10}}, "a", 0, 0, self);
    // Shares the record's copy to check that its "self" leads back to the copy and not to the
    // original. Reference counts alone cannot free such a cycle, so each ending has to break it.
    const Value copy = body->getPartList()[0].saveData;
    ASSERT_TRUE(copy.get("self").sameObject(copy));
    end(*body);
  }
  // The original is a cycle as well, and the test owns it, so it must be taken apart here or the
  // leak check would blame the body.
  codec::clearTree(self);
}

TEST(BodyPart, DestroyLeavesNoBodyAndIsDoneOnce) {
  phys::Space space;
  auto body = squareBody(0, 0, 10, Value::object({{"name", "n"}}));
  body->setSpace(&space);
  // Keeps hold of the engine body so that it can be examined after the part has let go of it.
  auto engineBody = body->getBody();
  body->destroy();
  EXPECT_EQ(engineBody->space(), nullptr);
  EXPECT_TRUE(engineBody->shapes().empty());
  EXPECT_TRUE(body->getPartList().empty());
  // The name outlives the engine body and the records, so a destroyed part can still be
  // identified.
  EXPECT_EQ(body->getName(), "n");
  // A second destroy and the calls after it must do nothing, although there is no engine body left
  // to work on.
  body->destroy();
  body->overrideMaterial(phys::Material::create());
  body->overrideInteractionFilters(1, 1);
  body->updateTextures(0, 0);
  body->align();
  EXPECT_EQ(body->getBody(), nullptr);
}

}  // namespace
