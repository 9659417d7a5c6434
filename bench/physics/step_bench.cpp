// One fixed 1/60 s step of 200 boxes joined into 50 hanging chains by 150
// pivot joints and piled on a static floor, at 75 iterations: once through
// the physics layer and once on plain Chipmunk, so the layer's cost shows.
#include <benchmark/benchmark.h>

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <vector>

#include "physics/space.h"

namespace {

constexpr int kChains = 50;
constexpr int kLinks = 4;
constexpr double kSize = 10;
constexpr double kGap = 2;
constexpr double kDt = 1.0 / 60;
constexpr int kIterations = 75;
constexpr int kWarmUp = 120;

double linkX(int chain) { return chain * 15.0; }
// Centres stand 12 apart (size plus gap), so the four links start at y = 0, 12, 24 and 36.
double linkY(int link) { return link * (kSize + kGap); }
// The centre of a floor 20 thick, so its top is at 190. Gravity points towards larger y, and the
// lowest boxes start with their undersides at 41, which leaves them 149 to fall.
constexpr double kFloorY = 200;

void layerStep(benchmark::State& state) {
  phys::Space space;
  space.setGravity({0, 600});
  space.setVelocityIterations(kIterations);
  space.setPositionIterations(kIterations);
  // Centred at x = 375 and 1000 wide, the floor spans -125 to 875, well beyond the boxes, which
  // start between -5 and 749.
  auto floor = phys::Body::create(phys::BodyType::Static, {kChains * 7.5, kFloorY});
  floor->addShape(phys::Shape::box(kChains * 20.0, 20));
  floor->setSpace(&space);
  int joints = 0;
  for (int c = 0; c < kChains; ++c) {
    std::shared_ptr<phys::Body> previous;
    for (int l = 0; l < kLinks; ++l) {
      auto body = phys::Body::create(phys::BodyType::Dynamic, {linkX(c) + l * 3.0, linkY(l)});
      body->addShape(phys::Shape::box(kSize, kSize));
      body->setSpace(&space);
      if (previous) {
        // Each anchor lies 6 from its box's centre, halfway across the gap. Links start 3 further
        // right than the one above, so the two anchors begin 3 apart and the joint has to pull
        // them together.
        auto joint = phys::Joint::pivot({0, (kSize + kGap) / 2}, {0, -(kSize + kGap) / 2});
        joint->setBodies(previous, body);
        joint->setSpace(&space);
        ++joints;
      }
      previous = body;
    }
  }
  // 120 steps are two simulated seconds, enough for the fall to the floor, so the timed steps work
  // on a pile in contact.
  for (int i = 0; i < kWarmUp; ++i) space.step(kDt);
  for (auto _ : state) space.step(kDt);
  // The pile must have settled, or the timing says nothing.
  double fastest = 0;
  for (auto& b : space.bodies()) fastest = std::max(fastest, b->velocity().length());
  state.counters["fastest"] = fastest;
  state.counters["bodies"] = static_cast<double>(space.bodies().size() - 2);
  state.counters["joints"] = joints;
}

// Builds the same scene as layerStep by direct library calls. A change to positions, sizes, joints
// or warm-up in one must be made in the other, or the difference no longer shows the layer's cost.
void chipmunkStep(benchmark::State& state) {
  cpSpace* space = cpSpaceNew();
  cpSpaceSetGravity(space, cpv(0, 600));
  cpSpaceSetIterations(space, kIterations);
  cpBody* floor = cpSpaceAddBody(space, cpBodyNewStatic());
  cpBodySetPosition(floor, cpv(kChains * 7.5, kFloorY));
  cpShape* floorShape = cpSpaceAddShape(space, cpBoxShapeNew(floor, kChains * 20.0, 20, 0));
  cpShapeSetFriction(floorShape, 1);
  std::vector<cpBody*> bodies;
  std::vector<cpShape*> shapes;
  std::vector<cpConstraint*> joints;
  for (int c = 0; c < kChains; ++c) {
    cpBody* previous = nullptr;
    for (int l = 0; l < kLinks; ++l) {
      // Mass and moment start at zero because Chipmunk derives them from the shapes once a density
      // is set: a 10 by 10 box at density 1 weighs 100. Without that density the body could not be
      // simulated.
      cpBody* body = cpSpaceAddBody(space, cpBodyNew(0, 0));
      cpBodySetPosition(body, cpv(linkX(c) + l * 3.0, linkY(l)));
      cpShape* shape = cpSpaceAddShape(space, cpBoxShapeNew(body, kSize, kSize, 0));
      cpShapeSetDensity(shape, 1);
      // Chipmunk shapes have no friction by default, and a contact uses the product of both
      // values, so the floor and the boxes each need theirs set.
      cpShapeSetFriction(shape, 1);
      bodies.push_back(body);
      shapes.push_back(shape);
      if (previous) {
        joints.push_back(cpSpaceAddConstraint(
            space, cpPivotJointNew2(previous, body, cpv(0, (kSize + kGap) / 2), cpv(0, -(kSize + kGap) / 2))));
      }
      previous = body;
    }
  }
  for (int i = 0; i < kWarmUp; ++i) cpSpaceStep(space, kDt);
  for (auto _ : state) cpSpaceStep(space, kDt);
  double fastest = 0;
  for (cpBody* b : bodies) fastest = std::max(fastest, cpvlength(cpBodyGetVelocity(b)));
  state.counters["fastest"] = fastest;
  state.counters["bodies"] = static_cast<double>(bodies.size());
  state.counters["joints"] = static_cast<double>(joints.size());
  // Constraints point at bodies and shapes belong to them, so joints go first, then shapes, then
  // bodies. Each is taken out of the space before it is freed, and cpSpaceFree does not free what
  // was added, hence the lists.
  for (cpConstraint* j : joints) {
    cpSpaceRemoveConstraint(space, j);
    cpConstraintFree(j);
  }
  for (cpShape* s : shapes) {
    cpSpaceRemoveShape(space, s);
    cpShapeFree(s);
  }
  for (cpBody* b : bodies) {
    cpSpaceRemoveBody(space, b);
    cpBodyFree(b);
  }
  cpSpaceRemoveShape(space, floorShape);
  cpShapeFree(floorShape);
  cpSpaceRemoveBody(space, floor);
  cpBodyFree(floor);
  cpSpaceFree(space);
}

// The fixed count makes both benchmarks time the same stretch, steps 121 to 720 after the start.
// Left to choose, the library could time piles of different ages. Each of the seven repetitions
// builds its scene anew.
BENCHMARK(layerStep)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(chipmunkStep)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
