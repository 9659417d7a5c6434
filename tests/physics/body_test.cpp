/*
 * Checks rigid bodies through their public calls: mass, alignment, pinning, applied forces, type
 * changes, shape ownership, coordinate conversion, refused input and fast bullets. Most tests
 * build a body, give it shapes, join it to a Space and read back positions, masses or bounds,
 * often after stepping. Two helpers carry much of this: one builds box bodies already in a space,
 * the other turns shapes into world coordinates so that states before and after a change can be
 * compared. Expected masses rest on a default density of 1, which makes a 10 x 10 box weigh 100.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "physics/space.h"
#include "runtime/error.h"

namespace phys {
namespace {

constexpr double kDt = 1.0 / 60;
constexpr double kPi = std::numbers::pi;

// A shape's corners (or a circle's centre) in world coordinates.
Polygon worldPoints(const Body& body, const Shape& s) {
  Polygon out;
  if (s.kind() == ShapeKind::Circle) return {body.localToWorld(s.offset())};
  // Vertices are held in the body's coordinates, so the body's own transform is enough to place
  // them.
  for (const Vec2& v : s.vertices()) out.push_back(body.localToWorld(v));
  return out;
}

void expectNear(Vec2 a, Vec2 b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

// The shape goes on before the body joins, so the body never enters the space empty. The space
// keeps the body alive by itself: the bullet test drops the returned pointer to its wall and still
// expects the wall to stop the shot.
std::shared_ptr<Body> boxBody(Space& space, Vec2 at, double w = 10, double h = 10,
                              BodyType type = BodyType::Dynamic) {
  auto body = Body::create(type, at);
  body->addShape(Shape::box(w, h));
  body->setSpace(&space);
  return body;
}

// align() moves the body's origin onto its centre of mass and shifts shapes and joint anchors the
// opposite way in body coordinates, so their world places stay the same. The box (area 200, at x
// 10) and the circle (area about 78.5, at -30, 20) put the centre near (-1.3, 5.6), so there is a
// real shift to make.
TEST(Body, AlignKeepsShapesAndAnchorsInPlace) {
  Space space;
  auto body = Body::create(BodyType::Dynamic, {100, 50});
  body->setRotation(0.7);
  body->addShape(Shape::box(20, 10, {10, 0}));
  body->addShape(Shape::circle(5, {-30, 20}));
  auto joint = Joint::pivot({}, {3, 4});
  joint->setBodies(space.worldBody(), body);
  joint->setSpace(&space);
  body->setSpace(&space);

  std::vector<Polygon> before;
  for (auto& s : body->shapes()) before.push_back(worldPoints(*body, *s));
  Vec2 anchorBefore = body->localToWorld(joint->anchorB());
  Vec2 comBefore = body->worldCentreOfMass();
  double massBefore = body->mass();

  Vec2 shift = body->align();
  EXPECT_NE(shift, Vec2());
  expectNear(body->position(), comBefore);
  expectNear(body->centreOfMass(), {}, 1e-9);
  EXPECT_NEAR(body->rotation(), 0.7, 1e-12);
  EXPECT_NEAR(body->mass(), massBefore, 1e-9);
  for (size_t i = 0; i < body->shapes().size(); ++i) {
    auto& s = body->shapes()[i];
    Polygon now = worldPoints(*body, *s);
    ASSERT_EQ(now.size(), before[i].size());
    for (size_t k = 0; k < now.size(); ++k) expectNear(now[k], before[i][k]);
  }
  expectNear(body->localToWorld(joint->anchorB()), anchorBefore);
  // Already centred: nothing moves.
  EXPECT_EQ(body->align(), Vec2());
}

// Mass is density times area and follows the material without a call to either body: the 10 x 10
// box weighs 50 at density 0.5 and 200 at density 2.
TEST(Body, MassFollowsSharedMaterial) {
  Space space;
  auto wood = Material::create(0.5, 1, 0, 0, 2);
  auto a = boxBody(space, {0, 0});
  auto b = boxBody(space, {50, 0}, 20, 10);
  a->setMaterial(wood);
  b->setMaterial(wood);
  EXPECT_DOUBLE_EQ(a->mass(), 50);
  EXPECT_DOUBLE_EQ(b->mass(), 100);
  wood->setDensity(2);
  EXPECT_DOUBLE_EQ(a->mass(), 200);
  EXPECT_DOUBLE_EQ(b->mass(), 400);
  // A copy is independent.
  auto heavy = wood->copy();
  heavy->setProperty("density", 10);
  EXPECT_DOUBLE_EQ(*wood->property("density"), 2);
  EXPECT_FALSE(heavy->property("colour").has_value());
}

// Densities near the largest number: the engine's own sums, made when the
// shapes join the space, must stay finite (its debug build aborts on a NaN
// moment), and the body weighs a finite amount or nothing.
TEST(Body, OverflowingDensitiesKeepTheMassFinite) {
  // Each box has an area of 1e6, so density times area is past the largest double even for 1e308.
  for (double density : {1e308, 1.7e308, std::numeric_limits<double>::max()}) {
    Space space;
    auto heavy = Material::create(density, 1, 0, 0, 2);
    auto body = Body::create(BodyType::Dynamic, {0, 0});
    for (double x : {0.0, 30.0}) {
      auto shape = Shape::box(1000, 1000, {x, 0});
      shape->setMaterial(heavy);
      body->addShape(shape);
    }
    body->addShape(Shape::circle(500, {0, 40}));
    body->setMaterial(heavy);
    body->setSpace(&space);
    space.step(kDt);
    EXPECT_TRUE(std::isfinite(body->mass())) << density;
    EXPECT_TRUE(std::isfinite(body->position().x) && std::isfinite(body->position().y)) << density;
  }
}

// Covers locked translation, zero density, no shapes and locked rotation. Zero mass or inertia
// must not turn into a NaN velocity. Only the last body may fall: half a second under 600
// units/s^2 is about 0.5 * 600 * 0.25 = 75 units, above the 50 asked for.
TEST(Body, PinnedAndWeightlessBodiesStayPut) {
  Space space;
  space.setGravity({0, 600});
  auto pinned = boxBody(space, {0, 0});
  pinned->setAllowTranslation(false);
  auto weightless = Body::create();
  weightless->addShape(Shape::box(10, 10));
  weightless->shapes()[0]->setMaterial(Material::create(0, 1, 0, 0, 2));
  weightless->setPosition({100, 0});
  weightless->setSpace(&space);
  auto empty = Body::create(BodyType::Dynamic, {200, 0});
  empty->setSpace(&space);
  auto unturnable = boxBody(space, {300, 0});
  unturnable->setAllowRotation(false);
  unturnable->applyAngularImpulse(1e6);
  for (int i = 0; i < 30; ++i) space.step(kDt);
  expectNear(pinned->position(), {0, 0});
  expectNear(weightless->position(), {100, 0});
  expectNear(empty->position(), {200, 0});
  EXPECT_EQ(unturnable->rotation(), 0);
  EXPECT_GT(unturnable->position().y, 50);
  for (auto& b : {pinned, weightless, empty, unturnable}) {
    EXPECT_TRUE(std::isfinite(b->velocity().x) && std::isfinite(b->velocity().y));
  }
}

TEST(Body, AppliedForceLastsUntilChanged) {
  Space space;
  space.setGravity({0, 600});
  auto body = boxBody(space, {0, 0});
  // Y grows downward, so this cancels the weight of 100 * 600 = 60000. It is set once for 60
  // steps; a force cleared after each step would let the box drop.
  body->setForce({0, -600 * body->mass()});
  for (int i = 0; i < 60; ++i) space.step(kDt);
  expectNear(body->position(), {0, 0}, 1e-6);
  body->setForce({});
  space.step(kDt);
  EXPECT_GT(body->velocity().y, 0);
}

TEST(Body, TypeSwitchesAtRunTime) {
  Space space;
  space.setGravity({0, 600});
  auto body = boxBody(space, {0, 0});
  space.step(kDt);
  // The first step left the box falling; turning static has to drop that velocity as well as hold
  // the position.
  body->setType(BodyType::Static);
  EXPECT_EQ(body->velocity(), Vec2());
  Vec2 held = body->position();
  for (int i = 0; i < 10; ++i) space.step(kDt);
  EXPECT_EQ(body->position(), held);
  body->setType(BodyType::Dynamic);
  EXPECT_DOUBLE_EQ(body->mass(), 100);
  space.step(kDt);
  space.step(kDt);
  EXPECT_GT(body->position().y, held.y);
  // The world body stays static and in its space, since joints use it as their fixed end.
  EXPECT_THROW(space.worldBody()->setType(BodyType::Dynamic), rt::Error);
  EXPECT_THROW(space.worldBody()->setSpace(nullptr), rt::Error);
}

TEST(Body, ShapesMoveWithinAndBetweenBodies) {
  Space space;
  auto a = boxBody(space, {0, 0});
  auto b = Body::create(BodyType::Dynamic, {100, 0});
  auto shape = a->shapes()[0];
  shape->translate({5, 0});
  EXPECT_EQ(shape->bounds().left, 0);
  // Adding a shape to a second body takes it from the first. Its local coordinates are kept, so
  // the left edge at local 0 moves from world 0 to world 100.
  b->addShape(shape);
  EXPECT_TRUE(a->shapes().empty());
  EXPECT_EQ(b->shapes().size(), 1u);
  EXPECT_EQ(shape->body(), b);
  EXPECT_EQ(shape->bounds().left, 100);
  EXPECT_EQ(a->mass(), 0);
  EXPECT_DOUBLE_EQ(b->mass(), 100);
  // Out of the space with b, so queries no longer find it.
  EXPECT_TRUE(space.bodiesUnderPoint({105, 0}).empty());
  b->setSpace(&space);
  EXPECT_EQ(space.bodiesUnderPoint({105, 0}), std::vector<std::shared_ptr<Body>>{b});
  // The turn is about the body's origin, not the shape's centre: the centre goes from (5, 0) to
  // (0, 5), so the box spans x 95 to 105 and y 0 to 10.
  shape->rotate(kPi / 2);
  EXPECT_NEAR(shape->bounds().left, 95, 1e-9);
  EXPECT_NEAR(shape->bounds().top, 0, 1e-9);

  // All shapes of one body into another, in order, keeping their coordinates.
  auto c = Body::create(BodyType::Dynamic, {0, 100});
  std::vector<std::shared_ptr<Shape>> three = {Shape::box(10, 10, {-20, 0}), Shape::circle(5, {0, 0}),
                                               Shape::box(10, 10, {20, 0})};
  for (auto& s : three) c->addShape(s);
  c->setSpace(&space);
  // Moved shapes go after those already there: c first holds its three and then shape, and the
  // second call hands that order back to b.
  b->moveShapesTo(*c);
  c->moveShapesTo(*b);
  EXPECT_TRUE(c->shapes().empty());
  std::vector<std::shared_ptr<Shape>> expected = {three[0], three[1], three[2], shape};
  EXPECT_EQ(b->shapes(), expected);
  EXPECT_NEAR(three[2]->bounds().left, 115, 1e-9);
  EXPECT_DOUBLE_EQ(c->mass(), 0);
  EXPECT_NEAR(b->mass(), 300 + 25 * kPi, 1e-9);
  EXPECT_TRUE(space.bodiesUnderPoint({80, 0}).size() == 1);
}

// A quarter turn takes (1, 0) to (0, 1), and adding the position gives (10, 21). The same turn
// makes the 4 x 2 box 2 wide and 4 tall.
TEST(Body, LocalAndWorldPoints) {
  auto body = Body::create(BodyType::Dynamic, {10, 20});
  body->setRotation(kPi / 2);
  expectNear(body->localToWorld({1, 0}), {10, 21});
  expectNear(body->worldToLocal({10, 21}), {1, 0});
  EXPECT_TRUE(body->bounds().isEmpty());
  body->addShape(Shape::box(4, 2));
  Bounds b = body->bounds();
  EXPECT_NEAR(b.left, 9, 1e-9);
  EXPECT_NEAR(b.right, 11, 1e-9);
  EXPECT_NEAR(b.top, 18, 1e-9);
  EXPECT_NEAR(b.bottom, 22, 1e-9);
}

// A single shape must be convex, with at least three finite points. A refused setPosition throws
// before it changes the body.
TEST(Body, BadShapesAreRefused) {
  EXPECT_THROW(Shape::polygon({{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}}), rt::Error);
  EXPECT_THROW(Shape::polygon({{0, 0}, {10, 0}}), rt::Error);
  EXPECT_THROW(Shape::polygon({{0, 0}, {NAN, 0}, {0, 10}}), rt::Error);
  EXPECT_THROW(Shape::circle(-1), rt::Error);
  auto body = Body::create();
  EXPECT_THROW(body->setPosition({INFINITY, 0}), rt::Error);
  EXPECT_EQ(body->position(), Vec2());
  // Straight corners are dropped and the winding made positive.
  auto s = Shape::polygon({{0, 0}, {0, 10}, {10, 10}, {10, 5}, {10, 0}});
  EXPECT_EQ(s->vertices().size(), 4u);
  EXPECT_GT(signedArea(s->vertices()), 0);
}

// At 3000 units/s a step covers 50 units, so the centre goes 20, 70, 120 and never overlaps the
// wall, 95 to 105, at the end of a step. Without the bullet flag the shot therefore passes.
TEST(Body, BulletDoesNotTunnelThroughAWall) {
  for (bool bullet : {false, true}) {
    SCOPED_TRACE(bullet);
    Space space;
    boxBody(space, {100, 0}, 10, 200, BodyType::Static);
    auto shot = boxBody(space, {20, 0}, 4, 4);
    shot->setBullet(bullet);
    shot->setVelocity({3000, 0});
    for (int i = 0; i < 10; ++i) space.step(kDt);
    if (bullet) EXPECT_LT(shot->position().x, 100);
    else EXPECT_GT(shot->position().x, 100);
  }
}

}  // namespace
}  // namespace phys
