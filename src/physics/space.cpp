/*
 * Runs the physics world: a Space keeps a Chipmunk space together with its bodies, joints and
 * break listeners. step() works out how many substeps fast bullets need, alternates cpSpaceStep
 * with a check for broken joints, and calls the listeners once the substeps are done. Within a
 * substep the pre-solve callback records touches and sets friction and bounce; the post-solve
 * callback adds the impulses and applies rolling resistance. These summaries live in the bodies
 * and are cleared when the next step starts, except that a sleeping body keeps its last one. The
 * queries compare signed distances to shapes.
 */
#include <algorithm>
#include <cmath>

#include "physics/internal.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

namespace phys {

namespace detail {

namespace {

ShapeImpl& shapeOf(const cpShape* s) { return *static_cast<ShapeImpl*>(cpShapeGetUserData(s)); }

// Geometric mean, so one frictionless side makes the contact frictionless: 0.4 and 0.9 give 0.6,
// while 0 and 0.9 give 0.
double mixFriction(double a, double b) { return std::sqrt(std::max(0.0, a) * std::max(0.0, b)); }

cpBool beginContact(cpArbiter*, cpSpace*, cpDataPointer) { return cpTrue; }
void separateContact(cpArbiter*, cpSpace*, cpDataPointer) {}

// Before the solver: note who touches whom and choose the contact's
// friction and bounce from the two materials.
cpBool preSolveContact(cpArbiter* arb, cpSpace*, cpDataPointer) {
  ShapeImpl& sa = shapeOf(arb->a);
  ShapeImpl& sb = shapeOf(arb->b);
  ContactKind kind = (sa.sensor || sb.sensor) ? ContactKind::Sensor : ContactKind::Collision;
  // Two bodies that cannot be pushed (kinematic or static) overlap without
  // colliding; the solver skips them, and so does the summary.
  if (kind == ContactKind::Collision && cpBodyGetType(arb->body_a) != CP_BODY_TYPE_DYNAMIC &&
      cpBodyGetType(arb->body_b) != CP_BODY_TYPE_DYNAMIC)
    return cpTrue;
  // Noted on both sides, since postSolveContact looks up each body's touch with the other.
  // Chipmunk runs pre-solve for sensors but does not solve them, so their touches get no impulse
  // there.
  sa.body->addTouch(sb.body, kind);
  sb.body->addTouch(sa.body, kind);
  if (kind == ContactKind::Sensor) return cpTrue;

  double slide = 0;
  for (int i = 0; i < arb->count; ++i) {
    const cpContact& c = arb->contacts[i];
    cpVect vr = relative_velocity(arb->body_a, arb->body_b, c.r1, c.r2);
    // Removes the part along the normal to leave the sliding velocity: (3, 4) against normal (0,
    // 1) leaves (3, 0), a speed of 3. The fastest contact point decides.
    cpVect tangential = cpvsub(vr, cpvmult(arb->n, cpvdot(vr, arb->n)));
    slide = std::max(slide, cpvlength(tangential));
  }
  double friction = slide < defaults::kStaticFrictionSpeed ? mixFriction(sa.staticFriction(), sb.staticFriction())
                                                           : mixFriction(sa.dynamicFriction(), sb.dynamicFriction());
  double bounce = std::clamp((sa.elasticity() + sb.elasticity()) / 2, 0.0, 1.0);
  if (!std::isfinite(friction)) friction = 0;
  // std::clamp lets NaN through, so it is caught here.
  if (!std::isfinite(bounce)) bounce = 0;
  // Chipmunk recomputes both values each step, so they have to be set at every pre-solve.
  cpArbiterSetFriction(arb, friction);
  cpArbiterSetRestitution(arb, bounce);
  return cpTrue;
}

// After the solver: add the contact impulses to both bodies' summaries and
// apply the rolling resistance the solver does not know.
void postSolveContact(cpArbiter* arb, cpSpace*, cpDataPointer) {
  ShapeImpl& sa = shapeOf(arb->a);
  ShapeImpl& sb = shapeOf(arb->b);
  cpBody* a = arb->body_a;
  cpBody* b = arb->body_b;
  cpVect total = cpvzero;
  double turnA = 0, turnB = 0, normal = 0, leverA = 0, leverB = 0;
  for (int i = 0; i < arb->count; ++i) {
    const cpContact& c = arb->contacts[i];
    // jnAcc runs along the normal and jtAcc across it; rotating by n gives world axes. The normal
    // points from a to b, so b receives j and a its opposite.
    cpVect j = cpvrotate(arb->n, cpv(c.jnAcc, c.jtAcc));
    total = cpvadd(total, j);
    turnA += cpvcross(c.r1, cpvneg(j));
    turnB += cpvcross(c.r2, j);
    normal += c.jnAcc;
    leverA += cpvlength(c.r1);
    leverB += cpvlength(c.r2);
  }
  BodyImpl* ba = sa.body;
  BodyImpl* bb = sb.body;
  ba->impulse.x -= total.x;
  ba->impulse.y -= total.y;
  ba->impulse.angular += turnA;
  bb->impulse.x += total.x;
  bb->impulse.y += total.y;
  bb->impulse.angular += turnB;
  if (Touch* t = ba->findTouch(bb, ContactKind::Collision)) t->impulse = t->impulse - fromCp(total);
  if (Touch* t = bb->findTouch(ba, ContactKind::Collision)) t->impulse = t->impulse + fromCp(total);

  double rolling = std::max(sa.rollingFriction(), sb.rollingFriction());
  double spin = b->w - a->w;
  double inertia = a->i_inv + b->i_inv;
  // inertia is a sum of inverses, 0 when neither body can turn; leaving here also keeps the
  // divisions below from dividing by zero.
  if (!(rolling > 0) || spin == 0 || !(inertia > 0) || !(normal > 0) || arb->count == 0) return;
  leverA /= arb->count;
  leverB /= arb->count;
  // Each lever is weighted by its body's inverse inertia, so a body that cannot turn adds nothing.
  double lever = (leverA * a->i_inv + leverB * b->i_inv) / inertia;
  double stop = std::fabs(spin) / inertia;
  // stop is the angular impulse that ends the relative spin, and the cap keeps resistance from
  // reversing it. With spin 6 and inverse inertias 1 and 2, stop is 2: at most a gains 2, b loses
  // 4 and the spin is 0.
  double take = std::min(stop, rolling * normal * lever);
  if (!std::isfinite(take)) return;
  double sense = spin > 0 ? 1.0 : -1.0;
  a->w += sense * take * a->i_inv;
  b->w -= sense * take * b->i_inv;
}

struct SteppingGuard {
  bool& flag;
  explicit SteppingGuard(bool& f) : flag(f) { flag = true; }
  ~SteppingGuard() { flag = false; }
};

}  // namespace

void SpaceImpl::addBody(BodyImpl& body) {
  auto keep = body.shared();
  cpSpaceAddBody(cs, body.cb);
  body.space = this;
  bodies.push_back(keep);
  for (auto& shape : body.shapes) {
    cpShape* s = shape->impl().cs;
    cpShapeUpdate(s, body.cb->transform);
    cpSpaceAddShape(cs, s);
  }
  body.markMassDirty();
  body.syncMass();
  body.clearSummary();
  body.refreshJoints();
}

void SpaceImpl::removeBody(BodyImpl& body) {
  // Keeps the body alive, since the erase below may drop the last other reference.
  auto keep = body.shared();
  body.space = nullptr;
  body.refreshJoints();
  for (auto& shape : body.shapes) {
    cpShape* s = shape->impl().cs;
    if (cpShapeGetSpace(s)) cpSpaceRemoveShape(cs, s);
  }
  cpSpaceRemoveBody(cs, body.cb);
  // The body must be in this space, as erasing the end iterator is undefined.
  bodies.erase(std::find(bodies.begin(), bodies.end(), keep));
  // Touches refer to bodies by raw pointer, so entries for this one could dangle once it is gone.
  for (auto& other : bodies) {
    auto& touches = other->impl().touches;
    touches.erase(std::remove_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.other == &body; }),
                  touches.end());
  }
  body.clearSummary();
  body.markMassDirty();
  body.syncMass();
}

void SpaceImpl::addJoint(JointImpl& joint) {
  joint.space = this;
  joints.push_back(joint.self->shared_from_this());
  joint.refresh();
}

void SpaceImpl::removeJoint(JointImpl& joint) {
  auto keep = joint.self->shared_from_this();
  joint.space = nullptr;
  joint.refresh();
  joints.erase(std::find(joints.begin(), joints.end(), keep));
}

void SpaceImpl::applyIterations() {
  // Chipmunk has a single iteration count, so the larger setting wins: 10 and 4 run 10.
  cpSpaceSetIterations(cs, std::max({velocityIterations, positionIterations, 1}));
}

void SpaceImpl::checkBreaks(std::vector<std::shared_ptr<Joint>>& broken) {
  size_t first = broken.size();
  for (auto& joint : joints) {
    JointImpl& j = joint->impl();
    if (!j.inSolver) continue;
    bool breaks = j.breakUnderForce && j.currentForce() > j.maxForce;
    if (!breaks && j.breakUnderError) breaks = j.currentError() > j.maxError;
    if (breaks) broken.push_back(joint);
  }
  // A second pass, because removeJoint erases from the list the loop above walks. It starts at
  // first to skip joints from earlier substeps, and broken keeps removed joints alive until the
  // listeners are told.
  for (size_t i = first; i < broken.size(); ++i) {
    JointImpl& j = broken[i]->impl();
    j.active = false;
    j.refresh();
    if (j.removeOnBreak) removeJoint(j);
  }
}

}  // namespace detail

using detail::SpaceImpl;

BreakListener::BreakListener(Callback callback, int precedence)
    : callback_(std::move(callback)), precedence_(precedence) {}

BreakListener::~BreakListener() { setSpace(nullptr); }

void BreakListener::setSpace(Space* space) {
  if (space == space_) return;
  if (space_) {
    auto& list = space_->impl().listeners;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const detail::ListenerEntry& e) { return e.listener == this; }),
               list.end());
  }
  space_ = space;
  if (space_) {
    auto& d = space_->impl();
    // Keeps precedence falling, with equals in order of registration: a new 3 joins 5, 3, 1 just
    // before the 1. The fresh serial lets step() tell this registration from an earlier one by the
    // same listener.
    auto pos = std::find_if(d.listeners.begin(), d.listeners.end(),
                            [&](const detail::ListenerEntry& e) { return e.listener->precedence_ < precedence_; });
    d.listeners.insert(pos, {this, d.nextSerial++});
  }
}

Space::Space() : impl_(std::make_unique<SpaceImpl>()) {
  auto& d = *impl_;
  d.self = this;
  d.cs = cpSpaceNew();
  cpSpaceSetUserData(d.cs, &d);
  cpSpaceSetGravity(d.cs, cpv(defaults::kGravityX, defaults::kGravityY));
  cpSpaceSetSleepTimeThreshold(d.cs, defaults::kSleepIdleTime);
  cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(d.cs);
  handler->beginFunc = detail::beginContact;
  handler->preSolveFunc = detail::preSolveContact;
  handler->postSolveFunc = detail::postSolveContact;
  handler->separateFunc = detail::separateContact;
  setSettings(d.settings);
  d.applyIterations();
  // Goes through addBody like other bodies, so bodies() lists it and queries can return it once it
  // has shapes.
  d.worldBody = Body::create(BodyType::Static);
  d.worldBody->impl().isWorld = true;
  d.addBody(d.worldBody->impl());
}

Space::~Space() {
  // Each loop ends because its call removes an entry. Joints go before bodies, and cpSpaceFree
  // comes last because the removals still use cs.
  auto& d = *impl_;
  while (!d.listeners.empty()) d.listeners.front().listener->setSpace(nullptr);
  while (!d.joints.empty()) d.removeJoint(d.joints.back()->impl());
  while (!d.bodies.empty()) d.removeBody(d.bodies.back()->impl());
  cpSpaceFree(d.cs);
}

Vec2 Space::gravity() const { return detail::fromCp(cpSpaceGetGravity(impl_->cs)); }
void Space::setGravity(Vec2 g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y)) throw rt::Error("gravity must be finite");
  cpSpaceSetGravity(impl_->cs, detail::toCp(g));
}

int Space::velocityIterations() const { return impl_->velocityIterations; }
int Space::positionIterations() const { return impl_->positionIterations; }
void Space::setVelocityIterations(int n) {
  impl_->velocityIterations = std::max(n, 1);
  impl_->applyIterations();
}
void Space::setPositionIterations(int n) {
  impl_->positionIterations = std::max(n, 1);
  impl_->applyIterations();
}

const SolverSettings& Space::settings() const { return impl_->settings; }
void Space::setSettings(const SolverSettings& s) {
  impl_->settings = s;
  // Without the lower bound, a negative count would become a huge one in the unsigned timestamp.
  cpSpaceSetCollisionPersistence(impl_->cs, static_cast<cpTimestamp>(std::max(s.contactExpirationSteps, 0)));
  double slop = s.collisionSlop;
  cpSpaceSetCollisionSlop(impl_->cs, slop > 0 && std::isfinite(slop) ? slop : 0.0);
}

double Space::sleepIdleTime() const { return cpSpaceGetSleepTimeThreshold(impl_->cs); }
void Space::setSleepIdleTime(double seconds) {
  // Negative and NaN times fall back to the default; infinity is kept and stops bodies from
  // falling asleep.
  cpSpaceSetSleepTimeThreshold(impl_->cs, seconds >= 0 ? seconds : defaults::kSleepIdleTime);
}

void Space::step(double dt) {
  auto& d = *impl_;
  if (d.stepping) throw rt::Error("the space is already stepping");
  if (!(dt > 0) || !std::isfinite(dt)) throw rt::Error("a step needs a positive time");
  // Listeners run under this guard too, so one that calls step() gets the error above.
  detail::SteppingGuard guard(d.stepping);

  const SolverSettings& cfg = d.settings;
  double slip = std::clamp(cfg.bulletAngularSlipScale, 0.0, 1.0);
  double bulletSlop = std::max(0.0, cfg.bulletSlop);
  int substeps = 1;
  for (auto& body : d.bodies) {
    detail::BodyImpl& b = body->impl();
    b.syncMass();
    if (cpBodyIsSleeping(b.cb)) continue;
    b.clearSummary();
    if (!b.bullet || !body->isDynamic() || b.shapes.empty()) continue;
    Bounds box = body->bounds();
    double half = std::min(box.width(), box.height()) / 2;
    double reach = std::hypot(box.width(), box.height()) / 2;
    double travel = cpvlength(b.cb->v) * dt + (1 - slip) * std::fabs(b.cb->w) * dt * reach;
    double allowed = half + bulletSlop;
    if (allowed > 0 && travel > allowed) {
      // A 4 x 4 bullet at speed 600, without spin or slop, covers 10 in a step of 1/60 against 2
      // allowed, so it asks for 5 substeps. The largest request, up to the cap, applies to the
      // whole space.
      double need = std::ceil(travel / allowed);
      substeps = std::max(substeps, rt::clampToInt(need, 1, defaults::kMaxBulletSubsteps, defaults::kMaxBulletSubsteps));
    }
  }

  std::vector<std::shared_ptr<Joint>> broken;
  double sub = dt / substeps;
  for (int i = 0; i < substeps; ++i) {
    cpSpaceStep(d.cs, sub);
    d.checkBreaks(broken);
  }

  for (auto& joint : broken) {
    // Callbacks may add or remove listeners, so this walks a copy and skips entries whose serial
    // is gone, as their pointer may no longer be valid. The copy is renewed per joint, so a
    // listener added now hears of the next one.
    auto snapshot = d.listeners;
    for (const detail::ListenerEntry& entry : snapshot) {
      bool still = std::any_of(d.listeners.begin(), d.listeners.end(),
                               [&](const detail::ListenerEntry& e) { return e.serial == entry.serial; });
      if (!still) continue;
      // A copy, since the listener may end itself while it runs.
      BreakListener::Callback callback = entry.listener->callback_;
      if (callback) callback(joint);
    }
  }
}

const std::shared_ptr<Body>& Space::worldBody() const { return impl_->worldBody; }

std::vector<std::shared_ptr<Body>> Space::bodies() const { return impl_->bodies; }
std::vector<std::shared_ptr<Joint>> Space::joints() const { return impl_->joints; }

std::vector<std::shared_ptr<Body>> Space::bodiesInCircle(Vec2 centre, double radius) const {
  std::vector<std::shared_ptr<Body>> out;
  for (auto& body : impl_->bodies) {
    for (auto& shape : body->impl().shapes) {
      // Distance is negative inside, so with radius 0 a point strictly inside matches and one on
      // the outline does not. The break lists a body once however many shapes match.
      if (detail::shapePointDistance(shape->impl(), centre) < radius) {
        out.push_back(body);
        break;
      }
    }
  }
  return out;
}

std::vector<std::shared_ptr<Body>> Space::bodiesUnderPoint(Vec2 point) const { return bodiesInCircle(point, 0); }

Space::Nearest Space::nearestBody(Vec2 point, double maxDistance) const {
  Nearest best;
  best.distance = maxDistance;
  for (auto& body : impl_->bodies) {
    for (auto& shape : body->impl().shapes) {
      double dist = detail::shapePointDistance(shape->impl(), point);
      // Of two overlapping bodies the one holding the point deeper wins, -3 before -1. A shape
      // exactly at maxDistance is not taken, and ties keep the earlier body.
      if (dist < best.distance) {
        best.distance = dist;
        best.body = body;
      }
    }
  }
  if (!best.body) best.distance = defaults::kInfinity;
  return best;
}

std::shared_ptr<Joint> makePointerDragJoint(Space& space) {
  auto joint = Joint::pivot();
  // Switched off before it joins the space; the second body and the activation are left to the
  // caller.
  joint->setActive(false);
  joint->setBodyA(space.worldBody());
  joint->setSpace(&space);
  return joint;
}

}  // namespace phys
