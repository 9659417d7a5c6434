/*
 * Brings one movable part to its solved pose, which is read from the physics body at construction,
 * so setInit may move the body only afterwards. Each update damps the free body and compares it
 * with that pose, then snaps the part or, under a global switch, only fixes it in place. A press
 * runs the other way: the callback stored on the engine body releases a subtree of hinged parts
 * and then tells the picture it is held. The snapped and static flags are separate because a part
 * can be static without being home.
 */
#include "game/puzzle/MorvaneBody.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "app/AF.h"
#include "app/Global.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneSounds.h"
#include "game/puzzle/ConnectionBranch.h"
#include "game/puzzle/MorvanePart.h"
#include "game/puzzle/MorvaneWorld.h"
#include "game/puzzle/PuzzleDefaults.h"
#include "physics/body.h"
#include "physics/joint.h"
#include "physics/material.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"

namespace {
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
}

MorvaneBody::MorvaneBody(std::shared_ptr<VektPartBody> body_, MaterialPtr MDefault_, MaterialPtr /*MSnapped*/,
                         MaterialPtr MHeavy_, MaterialPtr MLight_)
    : body(std::move(body_)),
      MDefault(std::move(MDefault_)),
      MHeavy(std::move(MHeavy_)),
      MLight(std::move(MLight_)),
      clickRotation(puzzle::kClickRotation),
      defaultWeigth(puzzle::kDefaultWeight),
      lightWeigthCoeff(puzzle::kLightWeightCoeff) {
  b = body->getBody();
  b->userData().set(puzzle::kPressCallback, std::function<void()>([this] { onBodyClickedInPhysicsWorld(); }));
  snapPos = b->position();
  snapRot = b->rotation();
  setWeight();
}

MorvaneBody::~MorvaneBody() { destroy(); }

// Mass grows in step with density, so scaling by target over measured mass lands on the target.
// With a target of 10, a density of 2 and a mass of 4, the new density is 5.
void MorvaneBody::setWeight() {
  if (!MDefault) {
    rt::trace("warning: null at MorvaneBody");
    return;
  }
  const double mass = b->mass();
  if (!(mass > 0) || !std::isfinite(mass)) {
    // The density is scaled by 1 / mass: a massless part keeps what it has.
    rt::trace("warning: part " + body->getUniqueID() + " has no mass and keeps its materials at MorvaneBody");
    return;
  }
  // The copy keeps this part's density out of the material object the caller passed in.
  auto weighted = MDefault->copy();
  weighted->setDensity(defaultWeigth * weighted->density() / mass);
  body->overrideMaterial(weighted);
  MDefault = weighted;
  // Replaces the light material given to the constructor with one derived from the weighted
  // default, so both keep the same ratio on each weighted part.
  MLight = MDefault->copy();
  MLight->setDensity(MLight->density() * lightWeigthCoeff);
}

void MorvaneBody::setInit(double x, double y, double r) {
  b->setPosition({x, y});
  b->setRotation(r);
  // Kept in degrees, unlike the body's radians, and set here so that the start pose itself makes
  // no click.
  lastRotation = r * kDegreesPerRadian;
}

void MorvaneBody::setGraphics(MorvanePart* part_) {
  part = part_;
  part->setMorvaneBody(this);
  part->setMaterials(MDefault, MHeavy, MLight);
}

void MorvaneBody::update(double globalFriction, double minSnapDis, double minSnapRot) {
  if (snapped || !b) return;
  // The friction is a factor per call, not per second: 0.9 keeps nine tenths of the speed at each
  // update.
  b->setVelocity(b->velocity() * globalFriction);
  b->setAngularVelocity(b->angularVelocity() * globalFriction);
  rotationClick(b->rotation() * kDegreesPerRadian);

  const phys::Vec2 off = snapPos - b->position();
  const double d = std::hypot(off.x, off.y);
  const double a = std::abs(AF::angleDifferenceRad(snapRot, b->rotation()));
  // Both limits are inclusive: an offset of (3, 4) is a distance of 5 and passes a limit of 5. A
  // part in range but still held stays as it is, because the static branch below is then not
  // reached.
  if (d <= minSnapDis && a <= minSnapRot) {
    if (part && !part->isDragged() && treeAllowsSnap()) snap();
  } else if (Global::makeStaticNonDragged) {
    if (treeAllowsSnap())
      makeStatic();
    else
      makeNotStatic();
  }
}

// The turn is measured from the last click, not the last update, so slow rotation adds up. With a
// threshold of 10, going 0, 6, 12 clicks at 12.
void MorvaneBody::rotationClick(double degrees) {
  if (std::abs(AF::angleDifferenceDeg(degrees, lastRotation)) > clickRotation) {
    MorvaneSounds::playAssetStatic("RotateClick2", false, 1, 0);
    lastRotation = degrees;
  }
}

bool MorvaneBody::treeAllowsSnap() const {
  if (!branch) return !part || !part->isDragged();
  const ConnectionBranch* parent = branch->from;
  // A parent node without a body object does not block, which lets fixing start at the root and
  // move outward.
  if (parent && parent->ZMBody && !parent->ZMBody->isStatic()) return false;
  for (const ConnectionBranch* n = branch; n && n->ZMPart; n = n->from)
    if (n->ZMPart->isDragged()) return false;
  for (const ConnectionBranch* child : branch->to)
    if (child->ZMPart && child->ZMPart->isDragged()) return false;
  return true;
}

void MorvaneBody::snap() {
  if (!snapped && b) {
    MorvaneSounds::playAssetStatic("Snap2", false, 1, 0);
    b->setPosition(snapPos);
    b->setRotation(snapRot);
    b->setVelocity({0, 0});
    b->setAngularVelocity(0);
    snapped = true;
  }
  // Does nothing if update had already fixed the part; its joints and picture were switched then.
  makeStatic();
}

void MorvaneBody::unsnap() {
  snapped = false;
  makeNotStatic();
}

template <class F>
void MorvaneBody::forEachHinge(F&& f) {
  for (const auto& joint : b->joints()) {
    if (joint->kind() != phys::JointKind::Pivot) continue;
    const auto& other = joint->bodyA() == b ? joint->bodyB() : joint->bodyA();
    // The pointer's drag joint hangs from the space's own body.
    if (!other || other->isWorldBody()) continue;
    f(*joint, *other);
  }
}

void MorvaneBody::makeStatic() {
  if (staticed || !b) return;
  staticed = true;
  // Runs while this body is still dynamic, so only the other end is tested. Whichever of two
  // hinged parts turns static last switches their joint off.
  forEachHinge([](phys::Joint& joint, phys::Body& other) {
    if (other.isStatic()) joint.setActive(false);
  });
  b->setType(phys::BodyType::Static);
  if (part) part->switchToSnapped();
}

void MorvaneBody::makeNotStatic() {
  if (!staticed || !b) return;
  staticed = false;
  forEachHinge([](phys::Joint& joint, phys::Body&) { joint.setActive(true); });
  b->setType(phys::BodyType::Dynamic);
  if (part) part->switchToDefault();
}

void MorvaneBody::onBodyClickedInPhysicsWorld() {
  if (!ZMPart) return;
  if (ZMPart->ZMWorld && ZMPart->ZMWorld->ZMGame.isPaused()) return;
  ConnectionBranch* target = branch;
  // Starting at the parent also frees the parent itself and its other children, not just the
  // pressed part's side.
  if (Global::unStaticPreviousBranch && branch && branch->from && branch->from->ZMBody) target = branch->from;
  if (target)
    target->forEachFromHere([](ConnectionBranch& node) {
      if (node.ZMBody) node.ZMBody->unsnap();
      return true;
    });
  // Sets the held flag, which makes treeAllowsSnap refuse this part, the parts whose chain leads
  // down through it, and its direct parent.
  ZMPart->onMouseDown();
}

void MorvaneBody::destroy() {
  if (branch) branch->ZMBody = nullptr;
  branch = nullptr;
  // The engine body outlives this object until the level is cleared; a
  // press in between must not reach it.
  if (b) b->userData().erase(puzzle::kPressCallback);
  b.reset();
  body.reset();
  part = nullptr;
  ZMPart = nullptr;
}
