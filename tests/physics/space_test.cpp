/*
 * Builds small scenes in a physics space, steps them at a fixed rate and checks what the bodies
 * report. One helper puts a body into the space, and the shared pointers it returns serve as
 * identities when query results are compared. Contacts, impulses and sleep are read after
 * stepping, while the point, circle and distance queries run on bodies that were never stepped.
 * The y axis points down, so a support has the larger y and an upward push is negative. Expected
 * numbers follow from the shapes' sizes and the time step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics/space.h"
#include "runtime/error.h"

namespace phys {
namespace {

// In seconds, so loops of 60, 120 and 240 steps simulate one, two and four seconds.
constexpr double kDt = 1.0 / 60;

using BodyList = std::vector<std::shared_ptr<Body>>;

// The shape goes on before the body enters the space. A caller may drop the returned pointer, as
// the sleeping test does with its ground, and relies on the space to keep the body alive.
std::shared_ptr<Body> add(Space& space, Vec2 at, std::shared_ptr<Shape> shape, BodyType type = BodyType::Dynamic) {
  auto body = Body::create(type, at);
  body->addShape(std::move(shape));
  body->setSpace(&space);
  return body;
}

// A filter is a group and a mask, and a pair interacts when each group shares a bit with the
// other's mask. For example, -32 has its low five bits clear, so 16 & -32 is 0 but 32 & -32 is 32.
// In the sign bit case the shared bit makes a negative number, so the test has to be for non-zero,
// not for greater than zero.
TEST(Filters, InteractionTable) {
  struct Case { std::string name; Filter a, b; bool interacts; };
  const Filter defaults;
  std::vector<Case> cases = {
      {"defaults", defaults, defaults, true},
      {"mask -32 ignores the default group", {1, -32}, defaults, false},
      {"mask -32 ignores every low group", {1, -32}, {16, -1}, false},
      {"mask -32 meets group 32", {1, -32}, {32, -1}, true},
      {"needs both ways", {1, 2}, {2, 2}, false},
      {"both ways", {1, 2}, {2, 1}, true},
      {"mask 0", {1, 0}, defaults, false},
      {"group 0", {0, -1}, defaults, false},
      {"sign bit", {INT32_MIN, -1}, {1, INT32_MIN}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(interacts(c.a, c.b), c.interacts);
    EXPECT_EQ(interacts(c.b, c.a), c.interacts);
    // And the solver agrees: overlapping boxes touch only when they interact.
    Space space;
    // The boxes span -5 to 5 and 0 to 10 in x, a 5 unit overlap, so a collision pushes the first
    // one towards negative x. Without one it stays at 0.
    auto one = add(space, {0, 0}, Shape::box(10, 10));
    auto two = add(space, {5, 0}, Shape::box(10, 10));
    one->setFilter(c.a);
    two->setFilter(c.b);
    space.step(kDt);
    space.step(kDt);
    EXPECT_EQ(one->isTouching(ContactKind::Collision), c.interacts);
    EXPECT_EQ(one->position().x < 0, c.interacts);
  }
  EXPECT_EQ(defaults, Filter(defaults::kFilterGroup, defaults::kFilterMask));
}

// A shape counts only when it is strictly nearer than the radius. The circle's near edge is at 30
// - 10 = 20, so radius 20 finds nothing and 20.001 finds it; the box follows in the same way just
// past 30. Lists compare element by element, so the order of the results matters too.
TEST(Queries, CircleAtExactlyTheRadius) {
  Space space;
  auto circle = add(space, {30, 0}, Shape::circle(10));
  auto box = add(space, {0, 40}, Shape::box(20, 20));  // top edge at y = 30
  auto far = add(space, {500, 500}, Shape::circle(1));
  struct Case { double radius; BodyList expected; };
  std::vector<Case> cases = {
      {19.999, {}},
      {20, {}},
      {20.001, {circle}},
      {30, {circle}},
      {30.001, {circle, box}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    EXPECT_EQ(space.bodiesInCircle({0, 0}, c.radius), c.expected);
  }
}

TEST(Queries, PointsNearestAndDistances) {
  Space space;
  // This box covers x from -10 to 10 and the next one 5 to 25, so x = 7 lies in both.
  auto a = add(space, {0, 0}, Shape::box(20, 20));
  auto b = add(space, {15, 0}, Shape::box(20, 20));
  auto sensor = add(space, {100, 0}, Shape::circle(10));
  sensor->shapes()[0]->setSensor(true);
  sensor->setFilter({0, 0});  // queries ignore filters
  // Never given a space, so the point query misses it, yet the distance function still measures to
  // it.
  auto outside = Body::create(BodyType::Dynamic, {200, 0});
  outside->addShape(Shape::circle(10));

  EXPECT_EQ(space.bodiesUnderPoint({7, 0}), (BodyList{a, b}));
  EXPECT_EQ(space.bodiesUnderPoint({-10, 0}), BodyList{});  // on the edge is not inside
  EXPECT_EQ(space.bodiesUnderPoint({100, 5}), BodyList{sensor});
  EXPECT_TRUE(space.bodiesUnderPoint({200, 0}).empty());

  // From x = 60 the sensor's edge at 90 is 30 away and the second box's edge at 25 is 35 away. The
  // optional limit is exclusive: with 30 the sensor is no longer found and the body is null.
  auto nearest = space.nearestBody({60, 0});
  EXPECT_EQ(nearest.body, sensor);
  EXPECT_DOUBLE_EQ(nearest.distance, 30);
  EXPECT_EQ(space.nearestBody({60, 0}, 30).body, nullptr);
  EXPECT_EQ(space.nearestBody({0, 0}).body, a);
  // Inside a shape the distance is negative, here the depth of 10 from the centre to the nearest
  // edge.
  EXPECT_DOUBLE_EQ(space.nearestBody({0, 0}).distance, -10);

  // The gap is 5 - 10 = -5, negative because the boxes overlap. The sensor's edges at 90 and 110
  // give 90 - 10 = 80 and 190 - 110 = 80.
  EXPECT_DOUBLE_EQ(distanceBetween(*a, *b), -5);
  EXPECT_DOUBLE_EQ(distanceBetween(*a, *sensor), 80);
  EXPECT_DOUBLE_EQ(distanceBetween(*sensor, *outside), 80);
  auto corner = add(space, {23, 24}, Shape::box(6, 8));  // 3 right, 4 below a's corner... of b
  // The small box covers x 20 to 26 and y 20 to 28. It overlaps the second box in x, so the gap is
  // purely vertical, 20 - 10 = 10.
  EXPECT_NEAR(distanceBetween(*b, *corner), 10.0, 1e-12);
  // A body without shapes has nothing to measure to, so the distance is infinite.
  EXPECT_EQ(distanceBetween(*a, *Body::create()), defaults::kInfinity);
}

TEST(Contacts, RestingStackSummaries) {
  Space space;
  space.setGravity({0, 600});
  // The ground's top is at y = 90, the lower box fills 70 to 90 and the upper 50 to 70, so the
  // stack starts exactly in touch. The sensor circle reaches from 55 to 85, into both boxes but
  // not the ground.
  auto ground = add(space, {0, 100}, Shape::box(400, 20), BodyType::Static);
  auto lower = add(space, {0, 80}, Shape::box(20, 20));
  auto upper = add(space, {0, 60}, Shape::box(20, 20));
  auto sensor = add(space, {0, 70}, Shape::circle(15), BodyType::Kinematic);
  sensor->shapes()[0]->setSensor(true);
  for (int i = 0; i < 120; ++i) space.step(kDt);

  EXPECT_EQ(upper->touchingBodies(ContactKind::Collision), BodyList{lower});
  auto below = lower->touchingBodies(ContactKind::Collision);
  // The two are the ground and the upper box. The sensor overlaps as well but is listed only under
  // its own contact kind.
  EXPECT_EQ(below.size(), 2u);
  EXPECT_EQ(lower->touchingBodies(ContactKind::Sensor), BodyList{sensor});
  EXPECT_TRUE(sensor->isTouching(ContactKind::Sensor));
  EXPECT_FALSE(sensor->isTouching(ContactKind::Collision));

  // Each box weighs 400; at rest the contacts cancel gravity's 400 x 600 x dt.
  double weightImpulse = 400 * 600 * kDt;
  // One weight impulse is 400 x 600 / 60 = 4000 per step.
  ContactImpulse top = upper->totalContactImpulse();
  EXPECT_NEAR(top.y, -weightImpulse, weightImpulse * 0.01);
  EXPECT_NEAR(top.x, 0, 1e-6);
  // The ground gives 8000 up and the upper box 4000 down, which leaves the same net 4000 up as for
  // the upper box.
  EXPECT_NEAR(lower->totalContactImpulse().y, -weightImpulse, weightImpulse * 0.01);
  // The lower box is squeezed: 2 weights up from the ground, 1 down from above.
  EXPECT_NEAR(upper->crushFactor(), 0, weightImpulse * 0.01);
  // The expected values fit the summed sizes of the impulses less the size of their net: 8000 +
  // 4000 - 4000 = 8000 here, and 4000 - 4000 = 0 for the upper box.
  EXPECT_NEAR(lower->crushFactor(), 2 * weightImpulse, weightImpulse * 0.02);
  EXPECT_NEAR(upper->position().y, 60, 1);

  // Leaving the space has to drop the contacts at once on both sides, as no step runs before the
  // checks.
  upper->setSpace(nullptr);
  EXPECT_EQ(lower->touchingBodies(ContactKind::Collision), BodyList{ground});
  EXPECT_TRUE(upper->touchingBodies(ContactKind::Collision).empty());
}

// A collision needs at least one dynamic body, whereas a sensor also reports a kinematic body over
// a static one.
TEST(Contacts, OnlyPairsThatCanMoveCollide) {
  struct Case { BodyType a, b; bool sensor; bool collides; bool senses; };
  const Case cases[] = {
      {BodyType::Dynamic, BodyType::Static, false, true, false},
      {BodyType::Dynamic, BodyType::Kinematic, false, true, false},
      {BodyType::Kinematic, BodyType::Static, false, false, false},
      {BodyType::Kinematic, BodyType::Kinematic, false, false, false},
      {BodyType::Kinematic, BodyType::Static, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.a) << " on " << static_cast<int>(c.b) << " sensor " << c.sensor);
    Space space;
    auto a = add(space, {0, 0}, Shape::box(10, 10), c.a);
    auto b = add(space, {4, 0}, Shape::box(10, 10), c.b);
    a->shapes()[0]->setSensor(c.sensor);
    space.step(kDt);
    EXPECT_EQ(a->isTouching(ContactKind::Collision), c.collides);
    EXPECT_EQ(b->isTouching(ContactKind::Collision), c.collides);
    EXPECT_EQ(a->isTouching(ContactKind::Sensor), c.senses);
  }
}

TEST(Contacts, SleepingOnlyWhenAsked) {
  // An infinite idle time means the box must never sleep. A quarter of a second is 15 steps, well
  // within the 240 run here.
  for (double idle : {defaults::kInfinity, 0.25}) {
    SCOPED_TRACE(idle);
    Space space;
    space.setGravity({0, 600});
    space.setSleepIdleTime(idle);
    add(space, {0, 100}, Shape::box(400, 20), BodyType::Static);
    auto box = add(space, {0, 80}, Shape::box(20, 20));
    for (int i = 0; i < 240; ++i) space.step(kDt);
    EXPECT_EQ(box->isSleeping(), std::isfinite(idle));
    // A sleeping body keeps the summary of its last awake step.
    EXPECT_TRUE(box->isTouching(ContactKind::Collision));
  }
}

TEST(Materials, StaticFrictionHoldsDynamicFrictionSlides) {
  // Sideways pull is 300 against 600 downwards, so holding takes a friction of at least 0.5: 1.0
  // holds and 0.3 gives way. The square box would tip only at a ratio of 1, so it slides upright.
  // Both bodies share one material, which keeps the mixing of two materials out of this test.
  struct Case { double staticFriction; bool slides; };
  for (const auto& c : {Case{1.0, false}, Case{0.3, true}}) {
    SCOPED_TRACE(c.staticFriction);
    Space space;
    // Gravity pulls sideways at half its downward pull, as on a slope.
    space.setGravity({300, 600});
    auto surface = Material::create(1, 0.2, 0, 0, c.staticFriction);
    auto ground = add(space, {0, 100}, Shape::box(4000, 20), BodyType::Static);
    auto box = add(space, {0, 80}, Shape::box(20, 20));
    ground->setMaterial(surface);
    box->setMaterial(surface);
    for (int i = 0; i < 60; ++i) space.step(kDt);
    EXPECT_EQ(box->position().x > 5, c.slides);
  }
}

TEST(Materials, BounceAveragesAndSandDeadens) {
  // The average of -1 and 0.8 is -0.1, which has to act as no bounce at all.
  struct Case { double ground, ball; bool bounces; };
  for (const auto& c : {Case{0.8, 0.8, true}, Case{-1, 0.8, false}, Case{0, 0, false}}) {
    SCOPED_TRACE(c.ground);
    Space space;
    space.setGravity({0, 600});
    auto ground = add(space, {0, 100}, Shape::box(400, 20), BodyType::Static);
    auto ball = add(space, {0, 0}, Shape::circle(10));
    ground->setMaterial(Material::create(1, 1, c.ground, 0, 2));
    ball->setMaterial(Material::create(1, 1, c.ball, 0, 2));
    // The ball rests with its centre at y = 80, so a height under 60 means it rose more than 20.
    // If it never leaves the ground again, this start value stays and counts as no bounce.
    double highest = 1e9;
    bool landed = false;
    for (int i = 0; i < 120; ++i) {
      space.step(kDt);
      // Only frames without contact after the first landing count, or the drop from y = 0 would
      // pass for a bounce.
      if (ball->isTouching(ContactKind::Collision)) landed = true;
      else if (landed) highest = std::min(highest, ball->position().y);
    }
    EXPECT_TRUE(landed);
    EXPECT_EQ(highest < 60, c.bounces);
  }
}

TEST(Materials, RollingFrictionSlowsARollingBall) {
  double travelled[2];
  for (int k = 0; k < 2; ++k) {
    Space space;
    space.setGravity({0, 600});
    auto ground = add(space, {0, 100}, Shape::box(4000, 20), BodyType::Static);
    auto ball = add(space, {0, 80}, Shape::circle(10));
    auto m = Material::create(1, 1, 0, k == 0 ? 0.0 : 0.5, 2);
    ground->setMaterial(m);
    ball->setMaterial(m);
    // With radius 10, a spin of 20 matches a speed of 200, so the ball rolls without slipping from
    // the start. Two seconds then cover about 400 when nothing slows it.
    ball->setVelocity({200, 0});
    ball->setAngularVelocity(20);
    for (int i = 0; i < 120; ++i) space.step(kDt);
    travelled[k] = ball->position().x;
  }
  EXPECT_GT(travelled[0], 300);
  EXPECT_LT(travelled[1], travelled[0] * 0.5);
}

TEST(Space, StepAndSettingsGuards) {
  Space space;
  EXPECT_THROW(space.step(0), rt::Error);
  // NaN fails every comparison, so a plain check for a step of zero or less would let it through.
  EXPECT_THROW(space.step(NAN), rt::Error);
  space.setVelocityIterations(75);
  space.setPositionIterations(0);
  EXPECT_EQ(space.velocityIterations(), 75);
  // Zero iterations are raised to the minimum of one.
  EXPECT_EQ(space.positionIterations(), 1);
  SolverSettings s;
  s.contactExpirationSteps = 6;
  s.collisionSlop = 2;
  space.setSettings(s);
  EXPECT_EQ(space.settings().contactExpirationSteps, 6);

  // A listener that steps again is refused, and the outer step finishes.
  auto box = add(space, {0, 0}, Shape::box(10, 10));
  space.setGravity({0, 600});
  auto j = Joint::pivot();
  j->setBodies(space.worldBody(), box);
  j->setBreakUnderForce(true);
  // The box's mass of 100 under gravity 600 needs a force of about 60000, so the joint breaks in
  // the first step and calls the listener from inside it.
  j->setMaxForce(1);
  j->setSpace(&space);
  bool refused = false;
  BreakListener nested([&](const std::shared_ptr<Joint>&) {
    try {
      space.step(kDt);
    } catch (const rt::Error&) {
      refused = true;
    }
  });
  nested.setSpace(&space);
  space.step(kDt);
  EXPECT_TRUE(refused);
  // Must not throw: the refused inner call may not leave the space marked as still stepping.
  space.step(kDt);
}

// The pointers declared outside the block keep the body and joint alive after the space is gone,
// so its destruction has to clear their links back to it.
TEST(Space, BodiesOutliveTheirSpace) {
  std::shared_ptr<Body> body;
  std::shared_ptr<Joint> joint;
  {
    Space space;
    body = add(space, {0, 0}, Shape::box(10, 10));
    joint = Joint::pivot();
    joint->setBodies(space.worldBody(), body);
    joint->setSpace(&space);
    // One body was added, and the other one counted is the space's own world body.
    EXPECT_EQ(space.bodies().size(), 2u);
  }
  EXPECT_EQ(body->space(), nullptr);
  EXPECT_EQ(joint->space(), nullptr);
  EXPECT_FALSE(joint->isActing());
  EXPECT_DOUBLE_EQ(body->mass(), 100);
}

}  // namespace
}  // namespace phys
