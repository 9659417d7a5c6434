/*
 * Runs six kinds of two-body joint through one custom Chipmunk constraint class, and gives them
 * their checked public settings. refresh decides whether a joint is in the solver; changes of body
 * or activity end there. In a step Chipmunk calls preStep, which measures the error and fills the
 * solver state, then applyCachedImpulse, which starts from the previous step's impulses, then
 * applyImpulse once per sweep, which corrects the bodies' velocities. The accumulated impulses in
 * JointImpl tie these calls together, and currentForce reads them after the step, while
 * currentError measures the poses afresh. Most setters just store a value that the next step picks
 * up.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "physics/internal.h"
#include "runtime/error.h"

namespace phys {

namespace detail {

namespace {

// Inverse masses and determinants at or below this count as zero. It has to be this small because
// a determinant multiplies two inverse masses: two of 1e-30 give 1e-60, which must still count as
// movable.
constexpr double kTiny = 1e-300;

// How a row turns error into impulse.
struct Softness {
  // Correcting speed per unit of error, in 1/s.
  double biasRate;
  // Share of the effective mass that a sweep uses; 1 is fully rigid.
  double massScale;
  // Share of the accumulated impulse that is given back in each sweep, which is what lets a soft
  // joint yield.
  double impulseScale;
};

// Stiff joints correct a fixed share of their error per 1/60 s; soft ones
// behave as a damped spring of the given frequency and damping ratio (a
// mass-independent soft constraint).
Softness softness(const JointImpl& j, double dt) {
  if (j.stiff) {
    // The power makes the correction independent of the step length. With dt = 1/60, 0.9 of the
    // error remains, so the rate is 0.1 x 60 = 6 per second; with dt = 1/30, 0.81 remains, the
    // same as after two short steps.
    double remaining = std::pow(1.0 - defaults::kStiffCorrectionPerStep, 60.0 * dt);
    return {(1.0 - remaining) / dt, 1.0, 0.0};
  }
  // With these factors solveRow returns minus the accumulated impulse, so a spring without a
  // usable frequency also sheds what it carried over from earlier steps.
  if (!(j.frequency > 0) || !std::isfinite(j.frequency)) return {0.0, 0.0, 1.0};
  double zeta = j.damping > 0 && std::isfinite(j.damping) ? j.damping : 0.0;
  double omega = 2.0 * std::numbers::pi * j.frequency;
  // With 10 Hz, damping 1 and dt = 1/60, omega is about 62.8, a1 3.05, a2 3.19 and a3 0.24. That
  // gives a bias rate near 20.6, a mass scale near 0.76 and an impulse scale near 0.24; the two
  // scales add up to 1. Zero damping is no division by zero, as dt x omega keeps a1 positive.
  double a1 = 2.0 * zeta + dt * omega;
  double a2 = dt * omega * a1;
  double a3 = 1.0 / (1.0 + a2);
  return {omega / a1, a2 * a3, a3};
}

// Largest total impulse per step. A joint that breaks under force is left unbounded here, since a
// clamp at maxForce would keep its force from ever going above the breaking point.
double maxImpulse(const JointImpl& j, double dt) {
  if (j.breakUnderForce) return INFINITY;
  double f = j.maxForce;
  if (!(f > 0)) return 0.0;
  return f * dt;
}

// The error a correction works on: stiff joints ignore the slop, and
// without breaking maxError caps what is corrected.
double shapedError(const JointImpl& j, double c, double slop) {
  // Works on the size and puts the sign back at the end. For a stiff joint with c = -3, slop 0.5
  // and maxError 2, the size goes 3, 2.5, 2 and the result is -2.
  double mag = std::fabs(c);
  if (j.stiff) mag = std::max(0.0, mag - slop);
  if (!j.breakUnderError) {
    double cap = j.maxError > 0 ? j.maxError : 0.0;
    mag = std::min(mag, cap);
  }
  return c < 0 ? -mag : mag;
}

// Shapes the length and keeps the direction, so the cap is the same whichever way the anchors
// drifted. The early return avoids 0/0 for anchors that coincide.
cpVect shapedError(const JointImpl& j, cpVect c, double slop) {
  double len = cpvlength(c);
  if (len == 0) return c;
  return cpvmult(c, shapedError(j, len, slop) / len);
}

// Needs a joint that is in a space; shouldAct grants that before the joint enters the solver.
const SolverSettings& settingsOf(const JointImpl& j) { return j.space->settings; }

// World vector from the body's centre of mass to the anchor. Chipmunk's body->p is the centre of
// mass, not the body's origin, so cog is taken off first and p plus this vector is the anchor in
// the world.
cpVect worldAnchorOffset(cpBody* body, Vec2 anchor) {
  return cpTransformVect(body->transform, cpvsub(toCp(anchor), body->cog));
}

// Inverse of the pivot mass matrix, or false when no body can move.
bool pointMassMatrix(cpBody* a, cpBody* b, cpVect r1, cpVect r2, cpMat2x2& out) {
  double msum = a->m_inv + b->m_inv;
  double k11 = msum + r1.y * r1.y * a->i_inv + r2.y * r2.y * b->i_inv;
  double k12 = -r1.x * r1.y * a->i_inv - r2.x * r2.y * b->i_inv;
  double k22 = msum + r1.x * r1.x * a->i_inv + r2.x * r2.x * b->i_inv;
  double det = k11 * k22 - k12 * k12;
  // Written as a negated comparison so that a NaN determinant is refused as well.
  if (!(std::fabs(det) > kTiny) || !std::isfinite(det)) return false;
  double inv = 1.0 / det;
  out = cpMat2x2New(k22 * inv, -k12 * inv, -k12 * inv, k11 * inv);
  return true;
}

// A result of 0 switches a row off: solveRow returns at once for it. This happens when neither
// body can move along the row.
double inverseOrZero(double k) { return (k > kTiny && std::isfinite(k)) ? 1.0 / k : 0.0; }

// Fills a limit row, where c is the room left before the limit, negative once it is passed.
void setRow(Row& row, double mass, double c, const Softness& s, double dt) {
  row.mass = mass;
  if (c > 0) {
    // Slack before a limit: the bodies may close the gap within this step.
    row.bias = c / dt;
    row.massScale = 1;
    row.impulseScale = 0;
  } else {
    row.bias = s.biasRate * c;
    row.massScale = s.massScale;
    row.impulseScale = s.impulseScale;
  }
}

// One row: an impulse lambda along the row's Jacobian, kept within lo..hi
// in total; returns the change applied.
double solveRow(Row& row, double cdot, double lo, double hi) {
  if (row.mass == 0) return 0;
  double lambda = -row.massScale * row.mass * (cdot + row.bias) - row.impulseScale * row.accumulated;
  double old = row.accumulated;
  // The clamp is on the total, not on this sweep's change, so a later sweep can take back what an
  // earlier one overdid. With a total of 5, lambda = -8 and lo = 0, the total becomes 0 and -5 is
  // returned for the caller to apply.
  row.accumulated = std::clamp(old + lambda, lo, hi);
  return row.accumulated - old;
}

// Positive impulse turns B forward and A backward, the latter scaled by ratio. This matches the
// relative spin wB - ratio x wA that the callers solve for; the two must change together.
void applyAngular(cpBody* a, cpBody* b, double ratio, double impulse) {
  b->w += b->i_inv * impulse;
  a->w -= ratio * a->i_inv * impulse;
}

// Line joint rows: impulse lambda along axis u with lever arms sA (on A,
// about A's centre and including the offset) and sB.
void applyLine(cpBody* a, cpBody* b, cpVect u, double sA, double sB, double impulse) {
  a->v = cpvsub(a->v, cpvmult(u, a->m_inv * impulse));
  a->w -= a->i_inv * sA * impulse;
  b->v = cpvadd(b->v, cpvmult(u, b->m_inv * impulse));
  b->w += b->i_inv * sB * impulse;
}

// Speed at which B's anchor moves along u relative to A, with the turning of the axis along with A
// included. Its signs mirror those of applyLine.
double lineVelocity(cpBody* a, cpBody* b, cpVect u, double sA, double sB) {
  return cpvdot(u, cpvsub(b->v, a->v)) + b->w * sB - a->w * sA;
}

// d runs from A's anchor to B's anchor. The axis is fixed in A's frame, so it turns with A; a
// direction of zero length falls back to A's x axis.
void lineGeometry(const JointImpl& j, cpBody* a, cpBody* b, cpVect& r1, cpVect& r2, cpVect& d, cpVect& u) {
  r1 = worldAnchorOffset(a, j.anchorA);
  r2 = worldAnchorOffset(b, j.anchorB);
  d = cpvsub(cpvadd(b->p, r2), cpvadd(a->p, r1));
  Vec2 dir = j.direction;
  double len = dir.length();
  Vec2 unit = len > 0 ? dir * (1 / len) : Vec2{1, 0};
  u = cpTransformVect(a->transform, toCp(unit));
}

// Sorts the two limits, so callers may set them in either order.
void limits(const JointImpl& j, double& lo, double& hi) {
  lo = std::min(j.jointMin, j.jointMax);
  hi = std::max(j.jointMin, j.jointMax);
}

// ---- The constraint class ------------------------------------------------

JointImpl& owner(cpConstraint* c) { return *static_cast<JointImpl*>(c->userData); }

// Must run before the other callbacks in a step, as they use the lever arms, masses and biases
// stored here.
void preStep(cpConstraint* c, cpFloat dt) {
  JointImpl& j = owner(c);
  cpBody* a = c->a;
  cpBody* b = c->b;
  // currentForce divides impulses by this, so it must be the length of the step that produced
  // them.
  j.lastDt = dt;
  const Softness s = softness(j, dt);
  const SolverSettings& cfg = settingsOf(j);
  switch (j.kind) {
    case JointKind::Pivot:
    case JointKind::Weld: {
      j.r1 = worldAnchorOffset(a, j.anchorA);
      j.r2 = worldAnchorOffset(b, j.anchorB);
      j.pointUsable = pointMassMatrix(a, b, j.r1, j.r2, j.pointMass);
      cpVect delta = cpvsub(cpvadd(b->p, j.r2), cpvadd(a->p, j.r1));
      // The bias is added to the relative velocity that the solver drives to zero, so an error of
      // 1 at rate 6 makes the anchors approach at 6 units per second.
      j.pointBias = cpvmult(shapedError(j, delta, cfg.jointLinearSlop), s.biasRate);
      j.pointMassScale = s.massScale;
      j.pointImpulseScale = s.impulseScale;
      if (j.kind == JointKind::Weld) {
        Row& row = j.rows[0];
        row.mass = inverseOrZero(a->i_inv + b->i_inv);
        // Angles are not wrapped: a full turn away from phase is an error of 2 pi and gets
        // unwound.
        double err = (b->a - a->a) - j.phase;
        row.bias = s.biasRate * shapedError(j, err, cfg.jointAngularSlop);
        row.massScale = s.massScale;
        row.impulseScale = s.impulseScale;
      }
      break;
    }
    case JointKind::Distance: {
      j.r1 = worldAnchorOffset(a, j.anchorA);
      j.r2 = worldAnchorOffset(b, j.anchorB);
      cpVect delta = cpvsub(cpvadd(b->p, j.r2), cpvadd(a->p, j.r1));
      double len = cpvlength(delta);
      // Coinciding anchors have no direction between them, so an arbitrary unit axis is used to
      // push them apart.
      j.n = len > 0 ? cpvmult(delta, 1 / len) : cpv(1, 0);
      // Inverse effective mass along n: the bodies' inverse masses plus what their turning adds
      // through the lever arms r x n.
      double k = a->m_inv + b->m_inv + a->i_inv * cpvcross(j.r1, j.n) * cpvcross(j.r1, j.n) +
                 b->i_inv * cpvcross(j.r2, j.n) * cpvcross(j.r2, j.n);
      double mass = inverseOrZero(k);
      double lo, hi;
      limits(j, lo, hi);
      double slop = cfg.jointLinearSlop;
      // Room to each limit. With limits 2 and 5 and a length of 6, cl = 4 is slack and cu = -1 is
      // a violation. Equal limits make a rod, as any other length violates one of the two rows.
      double cl = len - lo, cu = hi - len;
      // Slack goes in unshaped, since slop and maxError apply to violations alone.
      setRow(j.rows[0], mass, cl > 0 ? cl : shapedError(j, cl, slop), s, dt);
      setRow(j.rows[1], mass, cu > 0 ? cu : shapedError(j, cu, slop), s, dt);
      break;
    }
    case JointKind::Angle: {
      double k = b->i_inv + j.ratio * j.ratio * a->i_inv;
      double mass = inverseOrZero(k);
      // With ratio 2, A at 0.5 and B at 1 radian give 0: B has to turn twice as far as A to keep
      // the angle.
      double theta = b->a - j.ratio * a->a;
      double lo, hi;
      limits(j, lo, hi);
      double slop = cfg.jointAngularSlop;
      double cl = theta - lo, cu = hi - theta;
      setRow(j.rows[0], mass, cl > 0 ? cl : shapedError(j, cl, slop), s, dt);
      setRow(j.rows[1], mass, cu > 0 ? cu : shapedError(j, cu, slop), s, dt);
      break;
    }
    case JointKind::Line: {
      cpVect d, u;
      lineGeometry(j, a, b, j.r1, j.r2, d, u);
      j.n = u;
      j.perp = cpvperp(u);
      // The joint's force on A acts where B's anchor is now, not at A's own anchor, so A's lever
      // arm includes d. Without it, sliding along the line would upset the angular momentum.
      cpVect arm = cpvadd(j.r1, d);
      j.s1 = cpvcross(arm, u);
      j.s2 = cpvcross(j.r2, u);
      j.s1p = cpvcross(arm, j.perp);
      j.s2p = cpvcross(j.r2, j.perp);
      double kAxis = a->m_inv + b->m_inv + a->i_inv * j.s1 * j.s1 + b->i_inv * j.s2 * j.s2;
      double kPerp = a->m_inv + b->m_inv + a->i_inv * j.s1p * j.s1p + b->i_inv * j.s2p * j.s2p;
      double along = cpvdot(d, u);
      double off = cpvdot(d, j.perp);
      double lo, hi;
      limits(j, lo, hi);
      double slop = cfg.jointLinearSlop;
      double cl = along - lo, cu = hi - along;
      setRow(j.rows[0], inverseOrZero(kAxis), cl > 0 ? cl : shapedError(j, cl, slop), s, dt);
      setRow(j.rows[1], inverseOrZero(kAxis), cu > 0 ? cu : shapedError(j, cu, slop), s, dt);
      // Holds B's anchor on the line. Unlike the two limit rows it pulls both ways, hence no slack
      // case.
      Row& normal = j.rows[2];
      normal.mass = inverseOrZero(kPerp);
      normal.bias = s.biasRate * shapedError(j, off, slop);
      normal.massScale = s.massScale;
      normal.impulseScale = s.impulseScale;
      break;
    }
    case JointKind::Motor: {
      Row& row = j.rows[0];
      row.mass = inverseOrZero(b->i_inv + j.ratio * j.ratio * a->i_inv);
      // The solver drives spin + bias to zero, so the relative spin wB - ratio x wA settles
      // towards rate.
      row.bias = -j.rate;
      row.massScale = s.massScale;
      row.impulseScale = s.impulseScale;
      break;
    }
  }
}

// Starts the sweeps from the impulses of the previous step, so that a steady load needs little new
// work. dtCoef is the new step length over the old one: impulse is force times time, so half the
// step needs half the impulse.
void applyCachedImpulse(cpConstraint* c, cpFloat dtCoef) {
  JointImpl& j = owner(c);
  cpBody* a = c->a;
  cpBody* b = c->b;
  for (Row& row : j.rows) row.accumulated *= dtCoef;
  j.pointAccumulated = cpvmult(j.pointAccumulated, dtCoef);
  switch (j.kind) {
    case JointKind::Pivot:
      apply_impulses(a, b, j.r1, j.r2, j.pointAccumulated);
      break;
    case JointKind::Weld:
      apply_impulses(a, b, j.r1, j.r2, j.pointAccumulated);
      applyAngular(a, b, 1, j.rows[0].accumulated);
      break;
    case JointKind::Distance:
      // The lower limit pushes the anchors apart and the upper one pulls them together, so their
      // net effect is the difference. The same holds for the angle and line limits below.
      apply_impulses(a, b, j.r1, j.r2, cpvmult(j.n, j.rows[0].accumulated - j.rows[1].accumulated));
      break;
    case JointKind::Angle:
      applyAngular(a, b, j.ratio, j.rows[0].accumulated - j.rows[1].accumulated);
      break;
    case JointKind::Line:
      applyLine(a, b, j.n, j.s1, j.s2, j.rows[0].accumulated - j.rows[1].accumulated);
      applyLine(a, b, j.perp, j.s1p, j.s2p, j.rows[2].accumulated);
      break;
    case JointKind::Motor:
      applyAngular(a, b, j.ratio, j.rows[0].accumulated);
      break;
  }
}

// Solves x and y together through the 2x2 matrix, since an impulse along one axis also changes the
// velocity along the other when the anchor is off centre.
void solvePoint(JointImpl& j, cpBody* a, cpBody* b, double jMax) {
  if (!j.pointUsable) return;
  cpVect vr = relative_velocity(a, b, j.r1, j.r2);
  cpVect target = cpvadd(vr, j.pointBias);
  cpVect lambda = cpvsub(cpvmult(cpMat2x2Transform(j.pointMass, target), -j.pointMassScale),
                         cpvmult(j.pointAccumulated, j.pointImpulseScale));
  cpVect old = j.pointAccumulated;
  // Clamps the length of the total, so the force limit is the same in all directions. Only the
  // difference from the old total is applied, because the old part is already in the velocities.
  j.pointAccumulated = cpvclamp(cpvadd(old, lambda), jMax);
  apply_impulses(a, b, j.r1, j.r2, cpvsub(j.pointAccumulated, old));
}

// One sweep. Each row reads the velocities that the row before it has just changed, so solving and
// applying must stay paired.
void applyImpulse(cpConstraint* c, cpFloat dt) {
  JointImpl& j = owner(c);
  cpBody* a = c->a;
  cpBody* b = c->b;
  double jMax = maxImpulse(j, dt);
  switch (j.kind) {
    case JointKind::Pivot:
      solvePoint(j, a, b, jMax);
      break;
    case JointKind::Weld: {
      // The angle goes first because the point solve reads the spins it changes; the anchors are
      // thus corrected last in the sweep.
      double d = solveRow(j.rows[0], b->w - a->w, -jMax, jMax);
      applyAngular(a, b, 1, d);
      solvePoint(j, a, b, jMax);
      break;
    }
    case JointKind::Distance: {
      double vn = normal_relative_velocity(a, b, j.r1, j.r2, j.n);
      double d = solveRow(j.rows[0], vn, 0, jMax);
      apply_impulses(a, b, j.r1, j.r2, cpvmult(j.n, d));
      // Measured again, as the lower row may just have changed it. The upper row works on the
      // shrinking room, so both its velocity and its impulse are negated.
      vn = normal_relative_velocity(a, b, j.r1, j.r2, j.n);
      d = solveRow(j.rows[1], -vn, 0, jMax);
      apply_impulses(a, b, j.r1, j.r2, cpvmult(j.n, -d));
      break;
    }
    case JointKind::Angle: {
      double d = solveRow(j.rows[0], b->w - j.ratio * a->w, 0, jMax);
      applyAngular(a, b, j.ratio, d);
      d = solveRow(j.rows[1], -(b->w - j.ratio * a->w), 0, jMax);
      applyAngular(a, b, j.ratio, -d);
      break;
    }
    case JointKind::Line: {
      double d = solveRow(j.rows[2], lineVelocity(a, b, j.perp, j.s1p, j.s2p), -jMax, jMax);
      applyLine(a, b, j.perp, j.s1p, j.s2p, d);
      d = solveRow(j.rows[0], lineVelocity(a, b, j.n, j.s1, j.s2), 0, jMax);
      applyLine(a, b, j.n, j.s1, j.s2, d);
      d = solveRow(j.rows[1], -lineVelocity(a, b, j.n, j.s1, j.s2), 0, jMax);
      applyLine(a, b, j.n, j.s1, j.s2, -d);
      break;
    }
    case JointKind::Motor: {
      double d = solveRow(j.rows[0], b->w - j.ratio * a->w, -jMax, jMax);
      applyAngular(a, b, j.ratio, d);
      break;
    }
  }
}

// Lets Chipmunk report the joint's impulse through its own query.
cpFloat getImpulse(cpConstraint* c) { return owner(c).currentForce() * owner(c).lastDt; }

// Positional: the order is that of the fields of cpConstraintClass.
const cpConstraintClass kJointClass = {preStep, applyCachedImpulse, applyImpulse, getImpulse};

}  // namespace

const cpConstraintClass* jointClass() { return &kJointClass; }

JointImpl::JointImpl(JointKind k)
    : kind(k),
      stiff(defaults::kStiff),
      frequency(defaults::kFrequency),
      damping(defaults::kDamping),
      maxForce(defaults::kMaxForce),
      maxError(defaults::kMaxError),
      breakUnderForce(defaults::kBreakUnderForce),
      breakUnderError(defaults::kBreakUnderError),
      removeOnBreak(defaults::kRemoveOnBreak) {
  // The constraint is a member, not a separate allocation, and Chipmunk keeps its address while it
  // is in a space, so a JointImpl must not move. The bodies stay null until refresh fills them in.
  cpConstraintInit(&cc, jointClass(), nullptr, nullptr);
  cc.userData = this;
}

JointImpl::~JointImpl() {
  // The space holds its joints, so a dying joint is in none; it still has
  // to let go of its bodies.
  detachBody(a);
  detachBody(b);
}

bool JointImpl::hasAnchors() const {
  return kind == JointKind::Pivot || kind == JointKind::Weld || kind == JointKind::Distance || kind == JointKind::Line;
}

// A joint acts when it is active and links two different bodies that are both in its own space, at
// least one of them dynamic. Two bodies that are not dynamic would leave the rows nothing to move.
bool JointImpl::shouldAct() const {
  if (!space || !active || !a || !b || a == b) return false;
  BodyImpl& ba = a->impl();
  BodyImpl& bb = b->impl();
  if (ba.space != space || bb.space != space) return false;
  return a->isDynamic() || b->isDynamic();
}

// Drops the carried-over impulses, so that a joint entering the solver does not kick its bodies
// with a load from an earlier stay.
void JointImpl::resetSolverState() {
  for (Row& row : rows) row = Row{};
  pointAccumulated = cpvzero;
  pointUsable = false;
}

// Does nothing when the state already fits, so it may be called after any change. It does not
// notice a swapped body on a joint that goes on acting; attachBody covers that. Chipmunk refuses
// to add or remove constraints while it is stepping, so it must not run from inside a step.
void JointImpl::refresh() {
  bool want = shouldAct();
  if (want == inSolver) return;
  if (want) {
    resetSolverState();
    // Both masses must be current before the solver reads their inverses.
    a->impl().syncMass();
    b->impl().syncMass();
    // Set before the constraint is added, because Chipmunk links it into the lists of both bodies
    // at that moment.
    cc.a = a->impl().cb;
    cc.b = b->impl().cb;
    cpSpaceAddConstraint(space->cs, &cc);
    inSolver = true;
  } else {
    // Asks the constraint for its space, as the joint's own pointer may already be null here: that
    // is one of the reasons for shouldAct to say no.
    cpSpaceRemoveConstraint(cpConstraintGetSpace(&cc), &cc);
    inSolver = false;
    resetSolverState();
  }
}

// slot must be this joint's own a or b, since its address tells which end it is.
void JointImpl::detachBody(std::shared_ptr<Body>& slot) {
  if (!slot) return;
  auto& list = slot->impl().joints;
  auto other = (&slot == &a) ? b : a;
  // A joint linking a body to itself is listed once.
  if (other != slot) list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Comes last: it may release the last reference to the body, and with it the list used above.
  slot.reset();
}

// Takes the joint out of the solver first, because detaching may free the body that the constraint
// still points to. refresh then puts it back with the new body and cleared impulses. A joint
// attached anew goes to the end of the body's list, which keeps that list oldest first.
void JointImpl::attachBody(std::shared_ptr<Body>& slot, std::shared_ptr<Body> body) {
  if (slot == body) return;
  bool wasIn = inSolver;
  if (wasIn) {
    cpSpaceRemoveConstraint(cpConstraintGetSpace(&cc), &cc);
    inSolver = false;
  }
  detachBody(slot);
  slot = std::move(body);
  if (slot) {
    auto& list = slot->impl().joints;
    // The body may already list this joint through its other end.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  }
  refresh();
}

// Accumulated impulse over step length: 0.5 in a step of 0.02 s is a force of 25. It is 0 out of
// the solver and before the first step.
double JointImpl::currentForce() const {
  if (!inSolver || lastDt <= 0) return 0;
  switch (kind) {
    case JointKind::Pivot:
      return cpvlength(pointAccumulated) / lastDt;
    case JointKind::Weld: {
      double l = cpvlength(pointAccumulated), w = rows[0].accumulated;
      return std::sqrt(l * l + w * w) / lastDt;
    }
    case JointKind::Distance:
    case JointKind::Angle:
      return std::fabs(rows[0].accumulated - rows[1].accumulated) / lastDt;
    case JointKind::Line: {
      double along = rows[0].accumulated - rows[1].accumulated, off = rows[2].accumulated;
      return std::sqrt(along * along + off * off) / lastDt;
    }
    case JointKind::Motor:
      return std::fabs(rows[0].accumulated) / lastDt;
  }
  return 0;
}

// The plain error on the current poses, without the slop and cap that shapedError applies, so a
// joint can report an error that it does not correct.
double JointImpl::currentError() const {
  if (!inSolver) return 0;
  cpBody* ba = a->impl().cb;
  cpBody* bb = b->impl().cb;
  switch (kind) {
    case JointKind::Pivot:
    case JointKind::Weld: {
      cpVect delta = cpvsub(cpBodyLocalToWorld(bb, toCp(anchorB)), cpBodyLocalToWorld(ba, toCp(anchorA)));
      double l = cpvlength(delta);
      if (kind == JointKind::Pivot) return l;
      double w = (bb->a - ba->a) - phase;
      return std::sqrt(l * l + w * w);
    }
    case JointKind::Distance: {
      double len = cpvdist(cpBodyLocalToWorld(bb, toCp(anchorB)), cpBodyLocalToWorld(ba, toCp(anchorA)));
      double lo, hi;
      limits(*this, lo, hi);
      // Zero between the limits, otherwise the distance past the nearer one; with limits 2 and 5,
      // a length of 6 gives 1.
      return std::max({0.0, lo - len, len - hi});
    }
    case JointKind::Angle: {
      double theta = bb->a - ratio * ba->a;
      double lo, hi;
      limits(*this, lo, hi);
      return std::max({0.0, lo - theta, theta - hi});
    }
    case JointKind::Line: {
      cpVect r1, r2, d, u;
      lineGeometry(*this, ba, bb, r1, r2, d, u);
      double along = cpvdot(d, u), off = cpvdot(d, cpvperp(u));
      double lo, hi;
      limits(*this, lo, hi);
      double over = std::max({0.0, lo - along, along - hi});
      return std::sqrt(off * off + over * over);
    }
    case JointKind::Motor:
      return 0;
  }
  return 0;
}

}  // namespace detail

using detail::JointImpl;

namespace {

// Settings where an infinite value means "no limit" take anything but NaN.
void requireNumber(double v, const char* what) {
  if (std::isnan(v)) throw rt::Error(std::string(what) + " must be a number");
}

}  // namespace

Joint::Joint(JointKind kind) : impl_(std::make_unique<JointImpl>(kind)) { impl_->self = this; }

// Defined here because deleting the impl needs the complete type.
Joint::~Joint() = default;

// The factories go through the setters, so bad values throw as they do later; the shared_ptr then
// frees the half-built joint.
std::shared_ptr<Joint> Joint::pivot(Vec2 anchorA, Vec2 anchorB) {
  std::shared_ptr<Joint> j(new Joint(JointKind::Pivot));
  j->setAnchorA(anchorA);
  j->setAnchorB(anchorB);
  return j;
}

std::shared_ptr<Joint> Joint::weld(Vec2 anchorA, Vec2 anchorB, double phase) {
  std::shared_ptr<Joint> j(new Joint(JointKind::Weld));
  j->setAnchorA(anchorA);
  j->setAnchorB(anchorB);
  j->setPhase(phase);
  return j;
}

std::shared_ptr<Joint> Joint::distance(Vec2 anchorA, Vec2 anchorB, double jointMin, double jointMax) {
  std::shared_ptr<Joint> j(new Joint(JointKind::Distance));
  j->setAnchorA(anchorA);
  j->setAnchorB(anchorB);
  j->setJointMin(jointMin);
  j->setJointMax(jointMax);
  return j;
}

std::shared_ptr<Joint> Joint::angle(double jointMin, double jointMax, double ratio) {
  std::shared_ptr<Joint> j(new Joint(JointKind::Angle));
  j->setJointMin(jointMin);
  j->setJointMax(jointMax);
  j->setRatio(ratio);
  return j;
}

std::shared_ptr<Joint> Joint::line(Vec2 anchorA, Vec2 anchorB, Vec2 direction, double jointMin, double jointMax) {
  std::shared_ptr<Joint> j(new Joint(JointKind::Line));
  j->setAnchorA(anchorA);
  j->setAnchorB(anchorB);
  j->setDirection(direction);
  j->setJointMin(jointMin);
  j->setJointMax(jointMax);
  return j;
}

std::shared_ptr<Joint> Joint::motor(double rate, double ratio) {
  std::shared_ptr<Joint> j(new Joint(JointKind::Motor));
  j->setRate(rate);
  j->setRatio(ratio);
  return j;
}

JointKind Joint::kind() const { return impl_->kind; }

const std::shared_ptr<Body>& Joint::bodyA() const { return impl_->a; }
const std::shared_ptr<Body>& Joint::bodyB() const { return impl_->b; }
void Joint::setBodyA(std::shared_ptr<Body> body) { impl_->attachBody(impl_->a, std::move(body)); }
void Joint::setBodyB(std::shared_ptr<Body> body) { impl_->attachBody(impl_->b, std::move(body)); }
// Each call refreshes the joint, so it may briefly link the new A to the old B. No step runs in
// between, so no impulse passes between them.
void Joint::setBodies(std::shared_ptr<Body> a, std::shared_ptr<Body> b) {
  setBodyA(std::move(a));
  setBodyB(std::move(b));
}

Space* Joint::space() const { return impl_->space ? impl_->space->self : nullptr; }

void Joint::setSpace(Space* space) {
  detail::SpaceImpl* target = space ? &space->impl() : nullptr;
  if (target == impl_->space) return;
  // Leaving the old space may drop the last other reference to this joint, so one is held until
  // the move is done. It requires the joint to be owned by a shared_ptr.
  auto keep = shared_from_this();
  if (impl_->space) impl_->space->removeJoint(*impl_);
  if (target) target->addJoint(*impl_);
}

bool Joint::isActive() const { return impl_->active; }
// Takes effect at once, through refresh, unlike the settings below, which the solver reads in the
// next step.
void Joint::setActive(bool active) {
  impl_->active = active;
  impl_->refresh();
}
bool Joint::isActing() const { return impl_->inSolver; }

bool Joint::isStiff() const { return impl_->stiff; }
void Joint::setStiff(bool stiff) { impl_->stiff = stiff; }
double Joint::frequency() const { return impl_->frequency; }
void Joint::setFrequency(double hz) {
  requireNumber(hz, "frequency");
  impl_->frequency = hz;
}
double Joint::damping() const { return impl_->damping; }
void Joint::setDamping(double ratio) {
  requireNumber(ratio, "damping");
  impl_->damping = ratio;
}
double Joint::maxForce() const { return impl_->maxForce; }
void Joint::setMaxForce(double force) {
  requireNumber(force, "maxForce");
  impl_->maxForce = force;
}
double Joint::maxError() const { return impl_->maxError; }
void Joint::setMaxError(double error) {
  requireNumber(error, "maxError");
  impl_->maxError = error;
}
bool Joint::breaksUnderForce() const { return impl_->breakUnderForce; }
void Joint::setBreakUnderForce(bool on) { impl_->breakUnderForce = on; }
bool Joint::breaksUnderError() const { return impl_->breakUnderError; }
void Joint::setBreakUnderError(bool on) { impl_->breakUnderError = on; }
bool Joint::removesOnBreak() const { return impl_->removeOnBreak; }
void Joint::setRemoveOnBreak(bool on) { impl_->removeOnBreak = on; }

namespace {

const char* kindName(JointKind k) {
  switch (k) {
    case JointKind::Pivot: return "pivot";
    case JointKind::Weld: return "weld";
    case JointKind::Distance: return "distance";
    case JointKind::Angle: return "angle";
    case JointKind::Line: return "line";
    case JointKind::Motor: return "motor";
  }
  return "joint";
}

// Which kinds have which special setting. The accessors, setting and setSetting all rely on this
// table, so a new setting must be entered here; unknown names give false.
bool hasSetting(JointKind k, std::string_view name) {
  if (name == "phase") return k == JointKind::Weld;
  if (name == "jointMin" || name == "jointMax")
    return k == JointKind::Distance || k == JointKind::Angle || k == JointKind::Line;
  if (name == "ratio") return k == JointKind::Angle || k == JointKind::Motor;
  if (name == "rate") return k == JointKind::Motor;
  if (name == "direction") return k == JointKind::Line;
  if (name == "anchor") return k == JointKind::Pivot || k == JointKind::Weld || k == JointKind::Distance || k == JointKind::Line;
  return false;
}

// Guards the accessors: a setting of another kind throws rather than reading a field that this
// joint's solver ignores.
void require(const Joint& j, std::string_view name) {
  if (!hasSetting(j.kind(), name))
    throw rt::Error(std::string("a ") + kindName(j.kind()) + " joint has no " + std::string(name));
}

double asNumber(const JointSetting& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return std::get<double>(v);
}

// Any number but 0 and NaN counts as true.
bool asBool(const JointSetting& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  double d = std::get<double>(v);
  return d != 0 && !std::isnan(d);
}

}  // namespace

Vec2 Joint::anchorA() const {
  require(*this, "anchor");
  return impl_->anchorA;
}
Vec2 Joint::anchorB() const {
  require(*this, "anchor");
  return impl_->anchorB;
}
void Joint::setAnchorA(Vec2 local) {
  require(*this, "anchor");
  detail::requireFinite(local, "anchor");
  impl_->anchorA = local;
}
void Joint::setAnchorB(Vec2 local) {
  require(*this, "anchor");
  detail::requireFinite(local, "anchor");
  impl_->anchorB = local;
}
double Joint::phase() const {
  require(*this, "phase");
  return impl_->phase;
}
void Joint::setPhase(double radians) {
  require(*this, "phase");
  requireNumber(radians, "phase");
  impl_->phase = radians;
}
double Joint::jointMin() const {
  require(*this, "jointMin");
  return impl_->jointMin;
}
double Joint::jointMax() const {
  require(*this, "jointMax");
  return impl_->jointMax;
}
// An infinite value is accepted and leaves that side open.
void Joint::setJointMin(double v) {
  require(*this, "jointMin");
  requireNumber(v, "jointMin");
  impl_->jointMin = v;
}
void Joint::setJointMax(double v) {
  require(*this, "jointMax");
  requireNumber(v, "jointMax");
  impl_->jointMax = v;
}
double Joint::ratio() const {
  require(*this, "ratio");
  return impl_->ratio;
}
// Ratio 0 takes A out of the joint: it neither counts in the angle nor receives any impulse.
void Joint::setRatio(double v) {
  require(*this, "ratio");
  detail::requireFinite(v, "ratio");
  impl_->ratio = v;
}
double Joint::rate() const {
  require(*this, "rate");
  return impl_->rate;
}
void Joint::setRate(double v) {
  require(*this, "rate");
  detail::requireFinite(v, "rate");
  impl_->rate = v;
}
Vec2 Joint::direction() const {
  require(*this, "direction");
  return impl_->direction;
}
// Kept as given, not normalised, so the getter returns the same vector; lineGeometry scales it to
// length 1 on use.
void Joint::setDirection(Vec2 d) {
  require(*this, "direction");
  detail::requireFinite(d, "direction");
  impl_->direction = d;
}

std::optional<JointSetting> Joint::setting(std::string_view name) const {
  const JointImpl& d = *impl_;
  if (name == "stiff") return d.stiff;
  if (name == "frequency") return d.frequency;
  if (name == "damping") return d.damping;
  if (name == "maxForce") return d.maxForce;
  if (name == "maxError") return d.maxError;
  if (name == "breakUnderForce") return d.breakUnderForce;
  if (name == "breakUnderError") return d.breakUnderError;
  if (name == "removeOnBreak") return d.removeOnBreak;
  if (name == "active") return d.active;
  // Direction and anchors are vectors, which do not fit a setting that is a bool or a number, so
  // they count as absent even on joints that have them.
  if (name == "direction" || name == "anchor" || !hasSetting(d.kind, name)) return std::nullopt;
  if (name == "phase") return d.phase;
  if (name == "jointMin") return d.jointMin;
  if (name == "jointMax") return d.jointMax;
  if (name == "ratio") return d.ratio;
  if (name == "rate") return d.rate;
  return std::nullopt;
}

bool Joint::setSetting(std::string_view name, const JointSetting& value) {
  // Tests whether the setting exists, not its value: a stiff of false still passes. Names that
  // this kind lacks end here, so the setters below throw only for bad numbers such as NaN.
  if (!setting(name)) return false;
  if (name == "stiff") setStiff(asBool(value));
  else if (name == "frequency") setFrequency(asNumber(value));
  else if (name == "damping") setDamping(asNumber(value));
  else if (name == "maxForce") setMaxForce(asNumber(value));
  else if (name == "maxError") setMaxError(asNumber(value));
  else if (name == "breakUnderForce") setBreakUnderForce(asBool(value));
  else if (name == "breakUnderError") setBreakUnderError(asBool(value));
  else if (name == "removeOnBreak") setRemoveOnBreak(asBool(value));
  else if (name == "active") setActive(asBool(value));
  else if (name == "phase") setPhase(asNumber(value));
  else if (name == "jointMin") setJointMin(asNumber(value));
  else if (name == "jointMax") setJointMax(asNumber(value));
  else if (name == "ratio") setRatio(asNumber(value));
  else if (name == "rate") setRate(asNumber(value));
  return true;
}

double Joint::force() const { return impl_->currentForce(); }
double Joint::error() const { return impl_->currentError(); }

}  // namespace phys
