/*
 * Wraps a Chipmunk body together with its shapes, joints and contact records. Body is the public
 * face, and BodyImpl holds the state and the cpBody. Mass is worked out lazily: changes to the
 * shapes set a dirty flag, and syncMass does the sums before a mass is read or an operation
 * depends on it. Moving or turning a body also refreshes its shapes' bounds and the space's index.
 * Setters for motion and force reject values that are not finite before touching the body.
 */
#include <algorithm>
#include <cmath>

#include "physics/internal.h"
#include "runtime/error.h"

namespace phys {

namespace detail {

namespace {

// Replaces Chipmunk's velocity integration: the applied force and torque
// stay until changed, and pinned motions stay at rest.
void integrateVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
  if (cpBodyGetType(body) != CP_BODY_TYPE_DYNAMIC) return;
  // A zero inverse mass marks a weightless body or locked translation. Gravity is not scaled by
  // mass, so without this branch it would still set such a body moving.
  if (body->m_inv == 0) {
    body->v = cpvzero;
  } else {
    // Damping scales the old velocity, then gravity plus force over mass is added for the step:
    // from rest, gravity 600 and a step of 1/60 give 10.
    body->v = cpvadd(cpvmult(body->v, damping), cpvmult(cpvadd(gravity, cpvmult(body->f, body->m_inv)), dt));
  }
  if (body->i_inv == 0) {
    body->w = 0;
  } else {
    body->w = body->w * damping + body->t * body->i_inv * dt;
  }
}

cpBodyType toCpType(BodyType t) {
  switch (t) {
    case BodyType::Dynamic: return CP_BODY_TYPE_DYNAMIC;
    case BodyType::Kinematic: return CP_BODY_TYPE_KINEMATIC;
    case BodyType::Static: return CP_BODY_TYPE_STATIC;
  }
  return CP_BODY_TYPE_DYNAMIC;
}


}  // namespace

// Shapes are shared and may outlive the body, so their links back to it are cut before the cpBody
// is freed.
BodyImpl::~BodyImpl() {
  for (auto& shape : shapes) {
    auto& s = shape->impl();
    cpShapeSetBody(s.cs, nullptr);
    s.body = nullptr;
  }
  shapes.clear();
  if (cb) cpBodyFree(cb);
}

void BodyImpl::markMassDirty() { massDirty = true; }

void BodyImpl::syncMass() {
  if (!massDirty) return;
  massDirty = false;
  // The same sums as Chipmunk's own, over every shape the body carries
  // whether or not it is in a space.
  double m = 0, i = 0;
  cpVect c = cpvzero;
  for (auto& shape : shapes) {
    cpShape* cs = shape->impl().cs;
    double sm = cpShapeGetMass(cs);
    // A shape of no mass adds nothing; one whose mass overflows (a density
    // near the largest number) would make the centre NaN.
    if (!(sm > 0) || !std::isfinite(m + sm)) continue;
    cpVect sc = cpShapeGetCenterOfGravity(cs);
    double msum = m + sm;
    // Merging two masses adds their squared distance times the product over the sum: masses 1 and
    // 3 at distance 4 add 16 * 3 / 4 = 12, and the centre moves three quarters of the way to the
    // second. For the first shape m is 0, so nothing is added and the centre lands on that
    // shape's.
    i += cpShapeGetMoment(cs) + cpvdistsq(c, sc) * (sm * m) / msum;
    c = cpvlerp(c, sc, sm / msum);
    m = msum;
  }
  // These keep the plain sums, whatever the locks below do to the values the solver uses.
  mass = m;
  moment = i;
  cog = fromCp(c);
  if (cpBodyGetType(cb) != CP_BODY_TYPE_DYNAMIC) return;

  // Chipmunk stores the position of the centre of gravity, so changing cog would shift the body.
  // The origin is read before the change and set again at the end to hold it in place.
  cpVect origin = cpBodyGetPosition(cb);
  bool weightless = !(m > 0);
  cb->cog = weightless ? cpvzero : c;
  // Infinite mass with a zero inverse is how the solver sees something that forces cannot push;
  // the moment below is treated likewise.
  if (weightless || !allowTranslation) {
    cb->m = INFINITY;
    cb->m_inv = 0;
  } else {
    cb->m = m;
    cb->m_inv = 1 / m;
  }
  if (weightless || !allowRotation || !(i > 0)) {
    cb->i = INFINITY;
    cb->i_inv = 0;
  } else {
    cb->i = i;
    cb->i_inv = 1 / i;
  }
  cpBodySetPosition(cb, origin);
}

void BodyImpl::reindexShapes() {
  // Shapes are updated even outside a space, so their bounds are right there too.
  for (auto& shape : shapes) cpShapeUpdate(shape->impl().cs, cb->transform);
  if (space) cpSpaceReindexShapesForBody(space->cs, cb);
}

void BodyImpl::refreshJoints() {
  for (JointImpl* j : joints) j->refresh();
}

// The pointer leads into the list itself and does not outlast clearSummary.
Touch* BodyImpl::findTouch(BodyImpl* other, ContactKind kind) {
  for (Touch& t : touches) {
    if (t.other == other && t.kind == kind) return &t;
  }
  return nullptr;
}

void BodyImpl::addTouch(BodyImpl* other, ContactKind kind) {
  // One entry per body and kind, so repeated contacts do not multiply it; its impulse starts at
  // zero.
  if (!findTouch(other, kind)) touches.push_back({other, kind, {}});
}

void BodyImpl::clearSummary() {
  touches.clear();
  impulse = {};
}

}  // namespace detail

using detail::BodyImpl;

Body::Body() : impl_(std::make_unique<BodyImpl>()) {
  impl_->self = this;
  // The zero mass is a starting value until syncMass has run.
  impl_->cb = cpBodyNew(0, 0);
  cpBodySetUserData(impl_->cb, impl_.get());
  cpBodySetVelocityUpdateFunc(impl_->cb, detail::integrateVelocity);
}

Body::~Body() = default;

std::shared_ptr<Body> Body::create(BodyType type, Vec2 position) {
  detail::requireFinite(position, "body position");
  std::shared_ptr<Body> b(new Body());
  b->setType(type);
  cpBodySetPosition(b->impl_->cb, detail::toCp(position));
  b->impl_->markMassDirty();
  return b;
}

BodyType Body::type() const {
  switch (cpBodyGetType(impl_->cb)) {
    case CP_BODY_TYPE_KINEMATIC: return BodyType::Kinematic;
    case CP_BODY_TYPE_STATIC: return BodyType::Static;
    default: return BodyType::Dynamic;
  }
}

void Body::setType(BodyType type) {
  // This test comes before the world check, so giving the world body the type it already has does
  // not throw.
  if (type == this->type()) return;
  if (impl_->isWorld) throw rt::Error("the world body stays static");
  cpBodySetType(impl_->cb, detail::toCpType(type));
  // syncMass treats dynamic bodies differently, so it has to run after the type change; the joints
  // are refreshed once the new mass is in place.
  impl_->markMassDirty();
  impl_->syncMass();
  impl_->refreshJoints();
}

Space* Body::space() const { return impl_->space ? impl_->space->self : nullptr; }

void Body::setSpace(Space* space) {
  detail::SpaceImpl* target = space ? &space->impl() : nullptr;
  if (target == impl_->space) return;
  if (impl_->isWorld) throw rt::Error("the world body cannot leave its space");
  // Keeps the body alive through the move, in case the old space holds the last reference.
  auto keep = shared_from_this();
  if (impl_->space) impl_->space->removeBody(*impl_);
  if (target) target->addBody(*impl_);
}

bool Body::isWorldBody() const { return impl_->isWorld; }

Vec2 Body::position() const { return detail::fromCp(cpBodyGetPosition(impl_->cb)); }

void Body::setPosition(Vec2 p) {
  detail::requireFinite(p, "body position");
  impl_->syncMass();
  cpBodySetPosition(impl_->cb, detail::toCp(p));
  impl_->reindexShapes();
}

double Body::rotation() const { return cpBodyGetAngle(impl_->cb); }

void Body::setRotation(double radians) {
  detail::requireFinite(radians, "body rotation");
  // Chipmunk turns a body about its centre of gravity, so a pending mass change must be settled
  // first or the body would swing about the old centre.
  impl_->syncMass();
  cpBodySetAngle(impl_->cb, radians);
  impl_->reindexShapes();
}

Vec2 Body::velocity() const { return detail::fromCp(impl_->cb->v); }

void Body::setVelocity(Vec2 v) {
  detail::requireFinite(v, "body velocity");
  if (isStatic()) return;
  cpBodySetVelocity(impl_->cb, detail::toCp(v));
}

double Body::angularVelocity() const { return impl_->cb->w; }

void Body::setAngularVelocity(double w) {
  detail::requireFinite(w, "body angular velocity");
  if (isStatic()) return;
  cpBodySetAngularVelocity(impl_->cb, w);
}

Vec2 Body::force() const { return detail::fromCp(impl_->cb->f); }
void Body::setForce(Vec2 f) {
  detail::requireFinite(f, "body force");
  cpBodySetForce(impl_->cb, detail::toCp(f));
}
double Body::torque() const { return impl_->cb->t; }
void Body::setTorque(double t) {
  detail::requireFinite(t, "body torque");
  cpBodySetTorque(impl_->cb, t);
}

void Body::applyImpulse(Vec2 impulse) {
  detail::requireFinite(impulse, "impulse");
  if (!isDynamic()) return;
  // The inverse mass must be current before it is used: an impulse of 6 on a mass of 2 adds 3 to
  // the velocity. Writing the velocity directly does not wake a sleeping body, hence the
  // activation.
  impl_->syncMass();
  cpBodyActivate(impl_->cb);
  impl_->cb->v = cpvadd(impl_->cb->v, cpvmult(detail::toCp(impulse), impl_->cb->m_inv));
}

void Body::applyImpulse(Vec2 impulse, Vec2 worldPoint) {
  detail::requireFinite(impulse, "impulse");
  detail::requireFinite(worldPoint, "impulse point");
  if (!isDynamic()) return;
  impl_->syncMass();
  // An impulse off the centre of gravity also changes the spin, which needs the current centre and
  // moment.
  cpBodyApplyImpulseAtWorldPoint(impl_->cb, detail::toCp(impulse), detail::toCp(worldPoint));
}

void Body::applyAngularImpulse(double impulse) {
  detail::requireFinite(impulse, "angular impulse");
  if (!isDynamic()) return;
  impl_->syncMass();
  cpBodyActivate(impl_->cb);
  impl_->cb->w += impl_->cb->i_inv * impulse;
}

double Body::mass() const {
  impl_->syncMass();
  // The sum over the shapes, so a body with locked translation still reports a finite mass.
  return impl_->mass;
}

double Body::moment() const {
  impl_->syncMass();
  return impl_->moment;
}

Vec2 Body::centreOfMass() const {
  impl_->syncMass();
  return impl_->cog;
}

Vec2 Body::worldCentreOfMass() const { return localToWorld(centreOfMass()); }

// For changes to a shape that did not set the dirty flag themselves.
void Body::recomputeMass() {
  impl_->markMassDirty();
  impl_->syncMass();
}

// Moves the local origin to the centre of mass while the shapes stay put in the world. With the
// body unrotated at (10, 0) and the centre at (3, 0), the body goes to (13, 0) and its shapes
// shift by -3. Returns that offset in the old local coordinates, or zero if nothing moved.
Vec2 Body::align() {
  auto& d = *impl_;
  if (d.shapes.empty()) return {};
  d.syncMass();
  Vec2 c = d.cog;
  if (!(d.mass > 0)) {
    // Weightless shapes: their area centre.
    double total = 0;
    Vec2 sum;
    for (auto& shape : d.shapes) {
      double a = shape->area();
      Vec2 centre = detail::fromCp(cpShapeGetCenterOfGravity(shape->impl().cs));
      // Centres are weighted by area, since there is no mass to weight them by.
      sum = sum + centre * a;
      total += a;
    }
    if (!(total > 0)) return {};
    c = sum * (1 / total);
  }
  if (c.x == 0 && c.y == 0) return {};
  // Taken with the old transform, before the shapes and the position change.
  Vec2 newOrigin = localToWorld(c);
  for (auto& shape : d.shapes) shape->translate(Vec2{-c.x, -c.y});
  // Anchors are local to the body, so they shift with the shapes to keep their world points. Both
  // ends are tested separately because each may belong to this body.
  for (detail::JointImpl* j : d.joints) {
    if (j->a.get() == this) j->anchorA = j->anchorA - c;
    if (j->b.get() == this) j->anchorB = j->anchorB - c;
  }
  d.syncMass();
  cpBodySetPosition(d.cb, detail::toCp(newOrigin));
  d.reindexShapes();
  return c;
}

bool Body::allowsTranslation() const { return impl_->allowTranslation; }
void Body::setAllowTranslation(bool allow) {
  impl_->allowTranslation = allow;
  impl_->markMassDirty();
  impl_->syncMass();
}
bool Body::allowsRotation() const { return impl_->allowRotation; }
void Body::setAllowRotation(bool allow) {
  impl_->allowRotation = allow;
  impl_->markMassDirty();
  impl_->syncMass();
}

bool Body::isBullet() const { return impl_->bullet; }
void Body::setBullet(bool bullet) { impl_->bullet = bullet; }

Bounds Body::bounds() const {
  Bounds b;
  for (auto& shape : impl_->shapes) b.include(shape->bounds());
  return b;
}

Vec2 Body::localToWorld(Vec2 local) const {
  return detail::fromCp(cpBodyLocalToWorld(impl_->cb, detail::toCp(local)));
}

Vec2 Body::worldToLocal(Vec2 world) const {
  return detail::fromCp(cpBodyWorldToLocal(impl_->cb, detail::toCp(world)));
}

const std::vector<std::shared_ptr<Shape>>& Body::shapes() const { return impl_->shapes; }

void Body::addShape(const std::shared_ptr<Shape>& shape) {
  if (!shape) throw rt::Error("no shape to add");
  auto& s = shape->impl();
  if (s.body == impl_.get()) return;
  // Holds the shape while its former body drops its own reference.
  auto keep = shape;
  if (s.body) s.body->self->removeShape(keep);
  // The shape needs its body before it enters a space, because Chipmunk files it under that body;
  // the update gives it bounds at the body's current place.
  cpShapeSetBody(s.cs, impl_->cb);
  s.body = impl_.get();
  impl_->shapes.push_back(shape);
  cpShapeUpdate(s.cs, impl_->cb->transform);
  if (impl_->space) cpSpaceAddShape(impl_->space->cs, s.cs);
  impl_->markMassDirty();
}

void Body::removeShape(const std::shared_ptr<Shape>& shape) {
  if (!shape) return;
  auto& s = shape->impl();
  if (s.body != impl_.get()) return;
  auto keep = shape;
  // Chipmunk does not allow a shape's body to change while the shape is in a space, so it leaves
  // the space first.
  if (cpShapeGetSpace(s.cs)) cpSpaceRemoveShape(cpShapeGetSpace(s.cs), s.cs);
  cpShapeSetBody(s.cs, nullptr);
  s.body = nullptr;
  auto& list = impl_->shapes;
  list.erase(std::find(list.begin(), list.end(), shape));
  impl_->markMassDirty();
}

void Body::removeAllShapes() {
  while (!impl_->shapes.empty()) {
    // A copy of the pointer, because removeShape erases the element it came from.
    auto first = impl_->shapes.front();
    removeShape(first);
  }
}

void Body::moveShapesTo(Body& target) {
  if (&target == this) return;
  // addShape takes shapes out of this body's list, so the loop needs a copy. Shapes keep their
  // local coordinates and therefore move in the world if the two bodies are placed differently.
  auto moving = impl_->shapes;
  for (auto& shape : moving) target.addShape(shape);
}

void Body::setMaterial(const std::shared_ptr<Material>& material) {
  for (auto& shape : impl_->shapes) shape->setMaterial(material);
  // A material can bring another density, so the mass is due for a new sum.
  impl_->markMassDirty();
}

void Body::setFilter(const Filter& filter) {
  for (auto& shape : impl_->shapes) shape->setFilter(filter);
}

std::vector<std::shared_ptr<Joint>> Body::joints() const {
  std::vector<std::shared_ptr<Joint>> out;
  for (detail::JointImpl* j : impl_->joints) {
    // Joints outside a space are left out here, while attachedJoints includes them.
    if (j->space) out.push_back(j->self->shared_from_this());
  }
  return out;
}

std::vector<std::shared_ptr<Joint>> Body::attachedJoints() const {
  std::vector<std::shared_ptr<Joint>> out;
  out.reserve(impl_->joints.size());
  for (detail::JointImpl* j : impl_->joints) out.push_back(j->self->shared_from_this());
  return out;
}

std::vector<std::shared_ptr<Body>> Body::touchingBodies(ContactKind kind) const {
  std::vector<std::shared_ptr<Body>> out;
  for (const detail::Touch& t : impl_->touches) {
    if (t.kind == kind) out.push_back(t.other->shared());
  }
  return out;
}

bool Body::isTouching(ContactKind kind) const {
  for (const detail::Touch& t : impl_->touches) {
    if (t.kind == kind) return true;
  }
  return false;
}

ContactImpulse Body::totalContactImpulse() const { return impl_->impulse; }

// How much the contact impulses cancel out: 5 from the left and 5 from the right give 10 - 0 = 10,
// while a single push of 5 gives 0. The lower bound of zero absorbs rounding.
double Body::crushFactor() const {
  double magnitudes = 0;
  Vec2 sum;
  for (const detail::Touch& t : impl_->touches) {
    if (t.kind != ContactKind::Collision) continue;
    magnitudes += t.impulse.length();
    sum = sum + t.impulse;
  }
  return std::max(0.0, magnitudes - sum.length());
}

bool Body::isSleeping() const { return impl_->space && cpBodyIsSleeping(impl_->cb); }

UserData& Body::userData() { return impl_->userData; }
const UserData& Body::userData() const { return impl_->userData; }

double distanceBetween(const Body& a, const Body& b) {
  // Stays at infinity when either body has no shapes; otherwise the smallest distance over the
  // shape pairs wins.
  double best = defaults::kInfinity;
  for (auto& sa : a.shapes()) {
    for (auto& sb : b.shapes()) best = std::min(best, detail::shapeDistance(sa->impl(), sb->impl()));
  }
  return best;
}

}  // namespace phys
