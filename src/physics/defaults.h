// The engine's defaults and the definitions it makes where a caller only
// names a quantity. Everything that a new space, body, shape, material or
// joint starts with is listed here, once.
#pragma once

#include <cstdint>
#include <limits>

namespace phys::defaults {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// ---- Interaction filter -------------------------------------------------
// Group 1 and mask "all bits": default shapes interact with each other, and
// a mask that clears the five lowest bits (-32) ignores every shape whose
// group uses only those bits, the default group among them.
inline constexpr int32_t kFilterGroup = 1;
inline constexpr int32_t kFilterMask = -1;

// ---- Material -----------------------------------------------------------
// The "default" entry of the game's material table. A shape without a
// material of its own behaves as if it had one with these values.
inline constexpr double kDensity = 1;            // mass per square unit
// Densities above this are held at it: Chipmunk sums the shapes' masses and
// moments itself when a shape joins the space, and overflowing sums make a
// NaN moment. Far above any material a level means.
inline constexpr double kMaxDensity = 1e30;
inline constexpr double kDynamicFriction = 1;
inline constexpr double kElasticity = 0;
inline constexpr double kRollingFriction = 0.001;
inline constexpr double kStaticFriction = 2;

// Per contact, the two materials meet as follows:
// - friction: the geometric mean of the two shapes' values; static friction
//   while the surfaces slide slower than kStaticFrictionSpeed at the contact,
//   dynamic friction above it (the solver has one coefficient per contact,
//   chosen anew before every step);
// - elasticity: the mean of the two, clamped to 0..1, so a negative value
//   (sand) damps a bouncy partner;
// - rolling friction: the larger of the two. The solver has none, so after
//   each step a contact takes up to rolling x normal impulse x lever arm of
//   angular impulse out of the two bodies' relative spin, never reversing it.
inline constexpr double kStaticFrictionSpeed = 2;  // units per second

// ---- Space and solver ---------------------------------------------------
inline constexpr double kGravityX = 0;
inline constexpr double kGravityY = 0;
// The solver resolves velocity and position error in the same sweep (a bias
// velocity corrects the error while the impulses are iterated), so a step
// runs max(velocity iterations, position iterations) sweeps.
inline constexpr int kVelocityIterations = 10;
inline constexpr int kPositionIterations = 10;
// Steps for which a contact is remembered after its shapes separate.
inline constexpr int kContactExpirationSteps = 3;
// Penetration that contacts tolerate without pushing back.
inline constexpr double kCollisionSlop = 0.1;
// Joint error that stiff joints tolerate without correcting it.
inline constexpr double kJointLinearSlop = 0;
inline constexpr double kJointAngularSlop = 0;
// Bullets (see Body::setBullet): the share of a turn that is not counted
// when a bullet's travel per step is measured, and the penetration allowed
// on top of half the bullet's smallest size.
inline constexpr double kBulletAngularSlipScale = 0;
inline constexpr double kBulletSlop = 0.5;
// A step is split into at most this many sub-steps for fast bullets.
inline constexpr int kMaxBulletSubsteps = 8;
// Sleeping is off: bodies never fall asleep unless the space is given an
// idle time.
inline constexpr double kSleepIdleTime = kInfinity;

// ---- Joints -------------------------------------------------------------
inline constexpr bool kStiff = true;
inline constexpr double kFrequency = 10;   // Hz, soft joints only
inline constexpr double kDamping = 1;      // damping ratio, 1 = critical
inline constexpr double kMaxForce = kInfinity;
inline constexpr double kMaxError = kInfinity;
inline constexpr bool kBreakUnderForce = false;
inline constexpr bool kBreakUnderError = false;
inline constexpr bool kRemoveOnBreak = true;
// Share of a stiff joint's error corrected per 1/60 s.
inline constexpr double kStiffCorrectionPerStep = 0.1;

// Meaning of the joint settings:
// - stiff: the joint holds rigidly, correcting its error over a few steps;
//   not stiff: it pulls like a damped spring of the given frequency and
//   damping ratio, whatever the masses. A frequency of 0 or less gives a
//   spring that pulls nothing.
// - maxForce: without breakUnderForce, the most force (torque for angle and
//   motor joints) the joint applies; it gives way beyond. With
//   breakUnderForce the joint is not limited, it breaks after a step in
//   which its force went above maxForce. A negative value means no force.
// - maxError: without breakUnderError, the most error the joint sees when it
//   corrects itself (it then pulls back at a bounded speed); with
//   breakUnderError it breaks after a step that left more error than that.
// - Breaking is checked after every step: the joint becomes inactive, leaves
//   its space when removeOnBreak is set, and then every break listener of the
//   space hears of it once, highest precedence first, equal precedences in
//   the order they were added.
// - Force is the length of the joint's impulse in the step divided by the
//   step; error is the length of its positional error after the step. A weld
//   counts both as three components (x, y and the angle); a line joint as
//   the distance off its line together with any excess past its limits.

// ---- Contact summaries --------------------------------------------------
// Rebuilt after every step for every awake body; a sleeping body keeps the
// summary of its last awake step. A collision needs a dynamic body on one
// side: kinematic and static bodies overlap each other without touching
// (a sensor among them still reports the overlap).
// - total contact impulse: the sum of the impulses that all of the body's
//   contacts (every shape pair touching in the step) gave it, x, y and the
//   turning part about its centre of mass.
// - crush factor: the sum of the lengths of the impulses from each touching
//   body minus the length of their sum. It is 0 while every push comes from
//   one side, and grows with the force that opposite pushes cancel out.

}  // namespace phys::defaults
